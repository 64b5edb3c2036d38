#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace metrolog {

// A parameterized test's name from its row's `name`: letters and digits
// kept, everything else '_'.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

} // namespace metrolog
