// Opening a file that may be anything, as POSIX allows it.
#pragma once

#include <string>

// Opens a file for reading without ever waiting on it, and keeps it open
// only if it is a regular file: a FIFO or device put under the name after
// any earlier look at it gives no descriptor, and no wait for a writer.
// Returns the descriptor, or -1 with, in `reason`, why.
int OpenRegularFile(const std::string& file, std::string& reason);
