// CPU time of a process, and how the CPU benchmarks print their runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace veskaro::bench {

// User and system CPU seconds the process `pid` has used so far.
inline double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold blanks): state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index == 14 || index == 15)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The same for this process.
inline double ownCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each run's CPU seconds over `window` seconds, as a share of one core; the median and the spread.
inline void report(const char* what, std::vector<double> cpu, double window)
{
    for (std::size_t i = 0; i < cpu.size(); ++i)
        std::printf("  %s run %zu: %.3f s CPU in %.0f s = %.2f %% of one core\n", what, i + 1, cpu[i], window,
            100 * cpu[i] / window);
    std::sort(cpu.begin(), cpu.end());
    std::printf("%s: median %.2f %% of one core (spread %.2f to %.2f %%, %zu runs)\n\n", what,
        100 * cpu[cpu.size() / 2] / window, 100 * cpu.front() / window, 100 * cpu.back() / window, cpu.size());
    std::fflush(stdout);
}

} // namespace veskaro::bench
