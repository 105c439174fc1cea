#include "picture.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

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

// The bytes of image data a picture of the header's size holds once
// inflated: each row of each pass, with the filter byte that starts it.
std::uint64_t ImageDataSize(const std::string& bytes) {
    const std::uint64_t width = BigEndian(bytes, 16);
    const std::uint64_t height = BigEndian(bytes, 20);
    const int depth = static_cast<unsigned char>(bytes[24]);
    const int samples[] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint64_t bits =
        static_cast<std::uint64_t>(depth) * samples[static_cast<int>(bytes[25])];
    const auto rows = [bits](std::uint64_t w, std::uint64_t h) {
        return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8);
    };
    if (bytes[28] == 0) return rows(width, height);
    // Interlaced: seven passes, each over every n-th column from a first
    // one, and every m-th row from a first one.
    struct Pass {
        std::uint64_t x, y, dx, dy;
    };
    const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                           {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                           {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const Pass& p : passes) {
        const std::uint64_t w = width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
        const std::uint64_t h =
            height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
        if (h > 0) total += rows(w, h);
    }
    return total;
}

// Inflates the picture's image data (its IDAT chunks, in order), counting
// and dropping it, no further than one scratch buffer (64 KiB) past what
// the header promises:
// a file of a few megabytes may inflate to gigabytes, which the decoder
// would go on inflating to the end, long after its picture was full.
// Returns the empty text, or what is wrong; anything else wrong with the
// data is the decoder's to find.
std::string CheckImageData(const std::string& bytes) {
    const std::uint64_t promised = ImageDataSize(bytes);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) return "";
    unsigned char scratch[1 << 16];
    std::uint64_t inflated = 0;
    int status = Z_OK;
    std::size_t at = header_end;
    while (status == Z_OK && at + 12 <= bytes.size()) {
        const std::uint32_t length = BigEndian(bytes, at);
        if (length > bytes.size() - at - 12) break;
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IEND") break;
        if (type == "IDAT") {
            stream.next_in = reinterpret_cast<Bytef*>(
                const_cast<char*>(bytes.data() + at + 8));
            stream.avail_in = length;
            while (status == Z_OK && stream.avail_in > 0) {
                const uInt before = stream.avail_in;
                stream.next_out = scratch;
                stream.avail_out = sizeof scratch;
                status = inflate(&stream, Z_NO_FLUSH);
                const std::size_t out = sizeof scratch - stream.avail_out;
                inflated += out;
                if (inflated > promised) {
                    inflateEnd(&stream);
                    return "damaged: more image data than a " +
                           std::to_string(BigEndian(bytes, 16)) + " x " +
                           std::to_string(BigEndian(bytes, 20)) +
                           " picture holds";
                }
                // No progress: the stream waits for the next chunk.
                if (status == Z_BUF_ERROR) {
                    status = Z_OK;
                    if (stream.avail_in == before && out == 0) break;
                }
            }
        }
        at += 12 + length;
    }
    inflateEnd(&stream);
    return "";
}

// The bytes of each small picture whose image data was last found to hold
// no more than its size, by its name. The game reads a picture anew at
// every miss, nearly always the same bytes, whose data then need no second
// inflating (which would double the cost of a miss).
const std::size_t kept_max_bytes = 64 << 10;
std::mutex kept_lock;
std::map<std::string, std::string> kept;

bool FoundSound(const std::string& file, const std::string& bytes) {
    const std::lock_guard<std::mutex> hold(kept_lock);
    const auto found = kept.find(file);
    return found != kept.end() && found->second == bytes;
}

void KeepSound(const std::string& file, const std::string& bytes) {
    const std::lock_guard<std::mutex> hold(kept_lock);
    if (bytes.size() <= kept_max_bytes)
        kept[file] = bytes;
    else
        kept.erase(file);
}

}  // namespace

wxImage ReadPicture(const std::string& file, std::string& reason) {
    std::string bytes;
    if (!ReadRegularFile(file, picture_max_bytes, bytes, reason))
        return wxImage();
    reason = CheckPngHeader(bytes);
    if (reason.empty() && !FoundSound(file, bytes)) {
        reason = CheckImageData(bytes);
        if (reason.empty()) KeepSound(file, bytes);
    }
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
