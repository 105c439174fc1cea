// A process's memory, in KiB, from /proc/PID/smaps_rollup; -1 if unreadable.
// Private_Dirty is what the process itself wrote: its heap, its stacks, the
// pages of libraries it relocated. Private_Clean counts library and file
// pages that no other process maps at that moment, so it falls when another
// program using the same libraries runs beside it. Pss also counts a share
// of every library page it maps, and moves whenever such a program starts
// or ends.
#pragma once

#include <fstream>
#include <string>

struct Memory {
    long dirty_kib = -1;
    long clean_kib = -1;
    long pss_kib = -1;
};

inline Memory MemoryKib(const std::string& pid = "self") {
    std::ifstream f("/proc/" + pid + "/smaps_rollup");
    Memory m;
    std::string key;
    while (f >> key) {
        if (key == "Pss:") f >> m.pss_kib;
        if (key == "Private_Clean:") f >> m.clean_kib;
        if (key == "Private_Dirty:") f >> m.dirty_kib;
        f.ignore(1 << 12, '\n');
    }
    return m;
}
