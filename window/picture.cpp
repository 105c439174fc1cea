#include "picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const char png_signature[] = "\x89PNG\r\n\x1a\n";
const std::size_t signature_size = 8;
// The signature, then the header chunk: length, type, 13 bytes, CRC.
const std::size_t header_end = signature_size + 4 + 4 + 13 + 4;

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool ValidDepth(int colour, int depth) {
    switch (colour) {
        case 0:  // grey
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 ||
                   depth == 16;
        case 3:  // palette
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

std::string Unreadable(int error) {
    if (error == ENOENT) return "not found";
    return std::string("unreadable: ") + std::strerror(error);
}

// Checks the PNG signature and header at the start of a file; returns the
// empty text or what is wrong with it.
std::string CheckPngHeader(const std::string& bytes) {
    if (bytes.compare(0, signature_size, png_signature, signature_size) != 0)
        return "not a PNG";
    if (bytes.size() < header_end || BigEndian(bytes, 8) != 13 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return "damaged";
    const auto* type = reinterpret_cast<const Bytef*>(bytes.data() + 12);
    if (crc32(crc32(0, nullptr, 0), type, 4 + 13) != BigEndian(bytes, 29))
        return "damaged";
    const std::uint32_t width = BigEndian(bytes, 16);
    const std::uint32_t height = BigEndian(bytes, 20);
    const int depth = static_cast<unsigned char>(bytes[24]);
    const int colour = static_cast<unsigned char>(bytes[25]);
    if (width == 0 || height == 0 || !ValidDepth(colour, depth) ||
        bytes[26] != 0 || bytes[27] != 0 || (bytes[28] != 0 && bytes[28] != 1))
        return "damaged";
    if (width > picture_max_side || height > picture_max_side)
        return "too large: " + std::to_string(width) + " x " +
               std::to_string(height);
    return "";
}

}  // namespace

int OpenRegularFile(const std::string& file, std::string& reason) {
    const int fd =
        open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = Unreadable(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        close(fd);
        return -1;
    }
    return fd;
}

wxImage ReadPicture(const std::string& file, std::string& reason) {
    // Asked first by name, so that a device or a FIFO is never opened: an
    // open alone, however careful, can rewind a tape or hang up a line.
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        reason = Unreadable(errno);
        return wxImage();
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return wxImage();
    }
    // It may have been swapped since, which the open settles.
    const int fd = OpenRegularFile(file, reason);
    if (fd < 0) return wxImage();
    std::string bytes;
    if (fstat(fd, &info) != 0) {
        reason = Unreadable(errno);
    } else if (info.st_size > picture_max_bytes) {
        reason = "too large: " + std::to_string(info.st_size) + " bytes";
    } else {
        // One byte over its size tells a file that grew meanwhile.
        bytes.resize(info.st_size + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = Unreadable(errno);
                break;
            }
            if (n == 0) break;
            got += n;
        }
        if (reason.empty() && got > static_cast<std::size_t>(info.st_size))
            reason = "unreadable: it changed while read";
        bytes.resize(got);
    }
    close(fd);
    if (!reason.empty()) return wxImage();
    reason = CheckPngHeader(bytes);
    if (!reason.empty()) return wxImage();

    wxImage image;
    {
        // The decoder's own complaint would be a second, vaguer line.
        wxLogNull quiet;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        image.LoadFile(in, wxBITMAP_TYPE_PNG);
    }
    if (!image.IsOk()) reason = "damaged";
    return image;
}
