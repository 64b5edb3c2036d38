/*
 * Checks litSegments for every code the table holds, 0 to 13, and for codes just past it and at
 * the int limits, which must light nothing.
 */
#include "display/SegmentTable.h"

#include <climits>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

struct SegmentCase {
    const char *name;
    int code;
    const char *lit; // segments a..g that should be lit
};

SegmentSet segmentsNamed(const char *letters)
{
    SegmentSet set;
    for (const char *letter = letters; *letter != '\0'; ++letter)
        set.set(static_cast<std::size_t>(*letter - 'a'));
    return set;
}

TEST(SegmentTable, LightsTheSegmentsOfEveryCode)
{
    const SegmentCase cases[] = {
        {"zero", 0, "abcdef"},
        {"one", 1, "bc"},
        {"two", 2, "abdeg"},
        {"three", 3, "abcdg"},
        {"four", 4, "bcfg"},
        {"five", 5, "acdfg"},
        {"six with its top bar", 6, "acdefg"},
        {"seven without the upper left bar", 7, "abc"},
        {"eight", 8, "abcdefg"},
        {"nine with its bottom bar", 9, "abcdfg"},
        {"blank", 10, ""},
        {"dash", 11, "g"},
        {"letter L", 12, "def"},
        {"letter H", 13, "bcefg"},
        {"first code past the table", 14, ""},
        {"minus one", -1, ""},
        {"huge", INT_MAX, ""},
        {"most negative", INT_MIN, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(litSegments(c.code), segmentsNamed(c.lit));
    }
}

} // namespace
} // namespace metrolog
