// Files read as Windows reads them: in binary, and only from a disk.
#include <windows.h>

#include <cstddef>
#include <string>

#include "window/port.h"

namespace {

std::string Unreadable(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return "not found";
    return "unreadable: " + wxSysErrorMsgStr(error).ToStdString();
}

}  // namespace

// Asked first by name, so that a directory is never opened; then opened
// without waiting on anything (a device or a pipe put under the name is
// refused by its type), and read in binary, one byte over its size to tell
// a file that grew meanwhile.
bool ReadRegularFile(const std::string& file, long max_bytes,
                     std::string& bytes, std::string& reason) {
    const wxString name(file);
    // A device or a pipe may have no attributes to give: opening it tells.
    const DWORD attributes = GetFileAttributesW(name.wc_str());
    const DWORD error = GetLastError();
    if (attributes == INVALID_FILE_ATTRIBUTES &&
        Unreadable(error) == "not found") {
        reason = "not found";
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "not a regular file";
        return false;
    }
    const HANDLE h =
        CreateFileW(name.wc_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = Unreadable(
            attributes == INVALID_FILE_ATTRIBUTES ? error : GetLastError());
        return false;
    }
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        reason = "not a regular file";
    } else if (!GetFileSizeEx(h, &size)) {
        reason = Unreadable(GetLastError());
    } else if (size.QuadPart > max_bytes) {
        reason = "too large: " + std::to_string(size.QuadPart) + " bytes";
    } else {
        bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            DWORD n = 0;
            if (!ReadFile(h, &bytes[got],
                          static_cast<DWORD>(bytes.size() - got), &n,
                          nullptr)) {
                reason = Unreadable(GetLastError());
                break;
            }
            if (n == 0) break;
            got += n;
        }
        if (reason.empty() && got > static_cast<std::size_t>(size.QuadPart))
            reason = "unreadable: it changed while read";
        bytes.resize(got);
    }
    CloseHandle(h);
    return reason.empty();
}
