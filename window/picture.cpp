#include "picture.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "port.h"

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

wxImage ReadPicture(const std::string& file, std::string& reason) {
    std::string bytes;
    if (!ReadRegularFile(file, picture_max_bytes, bytes, reason))
        return wxImage();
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
