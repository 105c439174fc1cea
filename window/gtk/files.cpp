// Files read as POSIX reads them.
#include "window/gtk/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "window/port.h"

namespace {

std::string Unreadable(int error) {
    if (error == ENOENT) return "not found";
    return std::string("unreadable: ") + std::strerror(error);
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

bool ReadRegularFile(const std::string& file, long max_bytes,
                     std::string& bytes, std::string& reason) {
    // Asked first by name, so that a device or a FIFO is never opened: an
    // open alone, however careful, can rewind a tape or hang up a line.
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        reason = Unreadable(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    // It may have been swapped since, which the open settles.
    const int fd = OpenRegularFile(file, reason);
    if (fd < 0) return false;
    if (fstat(fd, &info) != 0) {
        reason = Unreadable(errno);
    } else if (info.st_size > max_bytes) {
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
    return reason.empty();
}
