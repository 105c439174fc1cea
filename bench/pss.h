// Proportional set size of a process, in KiB, from /proc; -1 if unreadable.
#pragma once

#include <fstream>
#include <string>

inline long PssKib(const std::string& pid = "self") {
    std::ifstream f("/proc/" + pid + "/smaps_rollup");
    std::string key;
    while (f >> key) {
        if (key == "Pss:") {
            long kib = -1;
            f >> kib;
            return kib;
        }
        f.ignore(1 << 12, '\n');
    }
    return -1;
}
