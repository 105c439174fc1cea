// A process's memory, in KiB, from /proc/PID/smaps_rollup; -1 if unreadable.
// Private memory (Private_Clean + Private_Dirty) is the process's own. Pss
// also counts a share of every library page it maps, so it moves whenever
// another program mapping the same libraries starts or ends.
#pragma once

#include <fstream>
#include <string>

struct Memory {
    long private_kib = -1;
    long pss_kib = -1;
};

inline Memory MemoryKib(const std::string& pid = "self") {
    std::ifstream f("/proc/" + pid + "/smaps_rollup");
    Memory m;
    long clean = -1, dirty = -1;
    std::string key;
    while (f >> key) {
        if (key == "Pss:") f >> m.pss_kib;
        if (key == "Private_Clean:") f >> clean;
        if (key == "Private_Dirty:") f >> dirty;
        f.ignore(1 << 12, '\n');
    }
    if (clean >= 0 && dirty >= 0) m.private_kib = clean + dirty;
    return m;
}
