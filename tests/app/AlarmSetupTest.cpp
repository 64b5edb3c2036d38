/*
 * Tests AlarmSetup::parse. Each accepted text must parse, read back as its canonical form, and
 * give that same form again when the canonical text is parsed. One test checks that each kind of
 * action lands in its field. Each refused text must give no setup and an error message that
 * contains a given word.
 */
#include "app/AlarmSetup.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// A stored alarm and the form it reads back as.
struct AcceptedCase {
    const char *text;
    const char *canonical;
};

// The cases cover spacing between number and unit, trimmed whitespace, lower-cased words, dropped
// empty segments, and a run command that keeps its own semicolons.
const AcceptedCase AcceptedCases[] = {
    {"below 3V", "below 3 V"},
    {"below 3V for 5s; beep; notify; stop", "below 3 V for 5 s; beep; notify; stop"},
    {"  overload ;BEEP Repeating;  start ", "overload; beep repeating; start"},
    {"above 5V;; notify;", "above 5 V; notify"},
    {"silent 10s; run /usr/bin/logger -t metrolog", "silent 10 s; run /usr/bin/logger -t metrolog"},
    // The command is the rest of the text, its ";" included.
    {"above 1V; stop; run sh-free \"a;b\"; beep", "above 1 V; stop; run sh-free \"a;b\"; beep"},
};

class AlarmSetupAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AlarmSetupAccepted, ReadsBackAsItsCanonicalForm)
{
    const AlarmSetup::Parsed parsed = AlarmSetup::parse(QString::fromUtf8(GetParam().text));
    ASSERT_TRUE(parsed.setup) << parsed.error.toStdString();
    EXPECT_EQ(parsed.setup->text(), QString::fromUtf8(GetParam().canonical));
    // Parsing the canonical text again checks that the canonical form is stable.
    const AlarmSetup::Parsed again = AlarmSetup::parse(parsed.setup->text());
    ASSERT_TRUE(again.setup);
    EXPECT_EQ(again.setup->text(), parsed.setup->text());
}

INSTANTIATE_TEST_SUITE_P(Texts, AlarmSetupAccepted, testing::ValuesIn(AcceptedCases));

TEST(AlarmSetup, ActionsAreRead)
{
    const AlarmSetup::Parsed parsed =
        AlarmSetup::parse(QStringLiteral("below 3V; beep repeating; notify; stop; run x"));
    ASSERT_TRUE(parsed.setup);
    EXPECT_EQ(parsed.setup->beep, AlarmSetup::Beep::Repeating);
    EXPECT_TRUE(parsed.setup->notify);
    EXPECT_EQ(parsed.setup->recording, AlarmSetup::RecordingAction::Stop);
    EXPECT_EQ(parsed.setup->program, QStringLiteral("x"));
    EXPECT_EQ(parsed.setup->condition.kind(), AlarmCondition::Kind::Below);
}

// A refused alarm, and a word its message must name.
struct RefusedCase {
    const char *text;
    const char *named;
};

const RefusedCase RefusedCases[] = {
    {"", ""},
    {"; beep", ""},
    {"belo 3V; beep", "belo"},
    {"below 3V; honk", "honk"},
    {"below 3V; beep; beep repeating", "twice"},
    {"below 3V; start; stop", "twice"},
    {"below 3V; notify; notify", "twice"},
    {"below 3V; run", "names no program"},
    {"below 3V; run \"/bin/echo", "unclosed quote"},
};

class AlarmSetupRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(AlarmSetupRefused, SaysWhy)
{
    const AlarmSetup::Parsed parsed = AlarmSetup::parse(QString::fromUtf8(GetParam().text));
    EXPECT_FALSE(parsed.setup);
    EXPECT_FALSE(parsed.error.isEmpty());
    // On failure, the message is printed so the wrong wording can be seen.
    EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(GetParam().named))) << parsed.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, AlarmSetupRefused, testing::ValuesIn(RefusedCases));

} // namespace
} // namespace metrolog
