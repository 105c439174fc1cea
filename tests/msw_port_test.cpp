// What the window's tests ask of the Windows port, and the files only
// Windows has: a device, and a named pipe, neither of which may be waited
// on.
#include <gtest/gtest.h>
#include <windows.h>
#include <wx/access.h>

#include <chrono>
#include <future>

#include "window/picture.h"
#include "window_support.h"

// A picture's name in the working folder cannot be a device or a pipe.
std::vector<OddFile> PlatformOddFiles() { return {}; }

std::string SpokenName(wxWindow* widget) {
    wxAccessible* accessible = widget->GetAccessible();
    wxString name;
    if (accessible == nullptr ||
        accessible->GetName(wxACC_SELF, &name) != wxACC_OK)
        return "";
    return name.utf8_string();
}

namespace {

// Reads a picture from `file` on a thread of its own; fails the test if
// the read waits.
std::string ReasonWithoutWaiting(const std::string& file) {
    std::string reason;
    auto read = std::async(std::launch::async,
                           [&] { return ReadPicture(file, reason).IsOk(); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << file << " waited";
        read.wait();
    }
    EXPECT_FALSE(read.get());
    return reason;
}

TEST(Picture, DeviceIsRefused) {
    EXPECT_EQ(ReasonWithoutWaiting("NUL"), "not a regular file");
}

TEST(Picture, PipeIsRefusedWithoutWaiting) {
    const std::string name = "\\\\.\\pipe\\hangman-" +
                             std::to_string(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
        4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReasonWithoutWaiting(name), "not a regular file");
    CloseHandle(pipe);
}

}  // namespace
