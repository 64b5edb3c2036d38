/*
 * Checks that EventMarksOf turns recording events into chart marks. Of the six events here, the
 * start, the two raises and the stop give marks, while the waiting and cleared events give none.
 * Each label keeps the condition without the reading in parentheses, and start and stop marks are
 * prefixed with "start: " and "stop: ".
 */
#include "views/EventMarks.h"

#include <gtest/gtest.h>

#include <vector>

namespace metrolog {
namespace {

RecordingEvent event(std::int64_t seconds, const char *kind, const char *text)
{
    // The date is the same for every event, so the marks can depend only on seconds, kind and
    // text.
    return RecordingEvent{QStringLiteral("2026-01-01 00:00:00"), seconds, QString::fromLatin1(kind),
                          QString::fromLatin1(text)};
}

TEST(EventMarksTest, MarksNameTheConditionOfRaisesStartsAndStops)
{
    const std::vector<EventMark> marks = EventMarksOf({
        event(0, "waiting", "above 1 V"),
        event(0, "started", "above 1 V (1.2 V)"),
        event(30, "raised", "below 3 V (2.95 V)"),
        event(40, "cleared", "below 3 V (3.1 V)"),
        event(50, "raised", "outside 1 V..2 V for 5 s (0.9 V)"),
        event(60, "stopped", "below 3 V"),
    });

    // Six events give four marks, kept in the order of the events.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].SECONDS, 0);
    EXPECT_EQ(marks[0].label, QStringLiteral("start: above 1 V"));
    EXPECT_EQ(marks[1].SECONDS, 30);
    EXPECT_EQ(marks[1].label, QStringLiteral("below 3 V"));
    EXPECT_EQ(marks[2].label, QStringLiteral("outside 1 V..2 V for 5 s"));
    EXPECT_EQ(marks[3].SECONDS, 60);
    EXPECT_EQ(marks[3].label, QStringLiteral("stop: below 3 V"));
}

} // namespace
} // namespace metrolog
