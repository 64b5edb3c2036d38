#pragma once

// The resident memory a piece of work takes at its peak, for the
// benchmarks of large recordings.

#include <fstream>
#include <string>

namespace metrolog {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when unknown.
inline double statusKiB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stod(line.substr(field.size() + 1));
    }
    return 0.0;
}

// Measures how far the resident memory rises above its level at the start
// while `work` runs, in MiB: the peak (VmHWM) is set back to the present
// first, which Linux allows through clear_refs.
template <typename Work>
double residentGrowthMiB(Work work)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const double before = statusKiB("VmRSS");
    work();
    return (statusKiB("VmHWM") - before) / 1024.0;
}

} // namespace metrolog
