// What the window's tests ask of the GTK port, and the files only POSIX
// has: a FIFO, and a file that says it is empty and is not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>

#include "window/gtk/files.h"
#include "window/picture.h"
#include "window_support.h"

std::vector<OddFile> PlatformOddFiles() {
    return {
        // Opening a FIFO for reading waits for a writer.
        {"fifo", [](const std::string& f) { mkfifo(f.c_str(), 0600); },
         "not a regular file"},
        // A file that says it is empty and is not: what it holds is not
        // what was asked about.
        {"grows_while_read",
         [](const std::string& f) {
             std::filesystem::create_symlink("/proc/self/status", f);
         },
         "unreadable: it changed while read"},
    };
}

std::string SpokenName(wxWindow* widget) {
    return atk_object_get_name(gtk_widget_get_accessible(widget->GetHandle()));
}

namespace {

// A FIFO under a picture's name is never opened: its name alone tells it.
TEST(Picture, FifoIsNeverOpened) {
    const std::string fifo = std::filesystem::temp_directory_path() /
                             ("hangman-fifo-" + std::to_string(getpid()));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    std::string reason;
    EXPECT_FALSE(ReadPicture(fifo, reason).IsOk());
    EXPECT_EQ(reason, "not a regular file");
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "the FIFO was opened";
    EXPECT_EQ(errno, EAGAIN);
    close(watch);
    std::filesystem::remove(fifo);
}

// A FIFO put under the name after that look is opened without waiting for
// a writer, and refused.
TEST(Picture, FifoSwappedInDoesNotBlock) {
    const std::string fifo = std::filesystem::temp_directory_path() /
                             ("hangman-swapped-" + std::to_string(getpid()));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string reason;
    auto opened = std::async(std::launch::async,
                             [&] { return OpenRegularFile(fifo, reason); });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A writer lets the waiting open go, so that the test can end.
        close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "opening a FIFO waited for a writer";
    }
    EXPECT_EQ(opened.get(), -1);
    EXPECT_EQ(reason, "not a regular file");
    std::filesystem::remove(fifo);
}

}  // namespace
