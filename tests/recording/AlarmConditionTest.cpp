/*
 * Checks AlarmCondition::parse, which reads a one-line alarm rule into a condition or an error
 * message. A rule has a kind such as below or outside, a value or band with optional prefix and
 * unit, an optional delay after "for" and an optional hysteresis; a silent rule has a duration
 * instead. The first test compares each accepted spelling's parts and canonical text, then parses
 * that text again to check it prints back unchanged. The second test feeds texts that must be
 * refused and compares the whole error message, which quotes the offending word and the full
 * input.
 */
#include "recording/AlarmCondition.h"

#include <gtest/gtest.h>

#include <optional>

namespace metrolog {
namespace {

using Kind = AlarmCondition::Kind;

// A value as the test expects it parsed: the number as written, the power
// of ten of its prefix, its unit.
struct Part {
    // The number is kept as written before scaling: 250 mA stays 250 here, with the -3 held in
    // prefix.
    double number;
    int prefix;
    AlarmUnit unit;
};

// These are the parts expected for overload and silent, which carry no value.
constexpr Part None{0, 0, AlarmUnit::DisplayedNumber};

// Compares one parsed value with its expectation, and the trace names which of low, high or
// hysteresis failed.
void expectPart(const AlarmValue &value, const Part &part, const char *which)
{
    SCOPED_TRACE(which);
    // DOUBLE_EQ tolerates a few ulps, so values such as 4.7 or 0.02 read from text need not be
    // bit-identical to the literals.
    EXPECT_DOUBLE_EQ(value.number, part.number);
    EXPECT_EQ(value.prefix, part.prefix);
    EXPECT_EQ(value.unit, part.unit);
}

// Every spelling the language takes, the canonical text it prints back and
// the parts it was read as; the canonical text reads back to itself.
TEST(AlarmCondition, ReadsEverySpellingAndPrintsItCanonically)
{
    // For one-sided kinds, low and high hold the same value. A delayMs of 0 stands for no "for"
    // clause, and silenceMs is checked only for silent.
    struct Case {
        const char *text;
        const char *canonical;
        Kind kind;
        Part low;
        Part high;
        std::int64_t delayMs;
        std::optional<Part> hysteresis;
        std::int64_t silenceMs;
    };
    const AlarmUnit V = AlarmUnit::Volts;
    // Keywords and units ignore letter case except where case picks the prefix: "mv" is milli and
    // "MV" mega, while "MHZ" still reads as megahertz. Ohms may be written as U+2126, as Greek
    // omega or as "ohm(s)", and all print as U+2126. Micro may be written as "u", µ or Greek μ,
    // and prints as µ. DC and AC spellings print as "=" and "~". A bare number is DisplayedNumber,
    // but a number with only a prefix is AnyQuantity. A bare low side of a band takes the high
    // side's unit and prefix, as in 0.9..1.1kΩ.
    const Case cases[] = {
        {"below 3V", "below 3 V", Kind::Below, {3, 0, V}, {3, 0, V}, 0, {}, 0},
        {"  BELOW   3   v  ", "below 3 V", Kind::Below, {3, 0, V}, {3, 0, V}, 0, {}, 0},
        {"above 250mA", "above 250 mA", Kind::Above, {250, -3, AlarmUnit::Amps}, {250, -3, AlarmUnit::Amps}, 0, {}, 0},
        {"below 4.7k", "below 4.7 k", Kind::Below, {4.7, 3, AlarmUnit::AnyQuantity}, {4.7, 3, AlarmUnit::AnyQuantity}, 0, {}, 0},
        {"above 4.7k\u2126", "above 4.7 k\u2126", Kind::Above, {4.7, 3, AlarmUnit::Ohms}, {4.7, 3, AlarmUnit::Ohms}, 0, {}, 0},
        {"above 4.7 k\u03A9", "above 4.7 k\u2126", Kind::Above, {4.7, 3, AlarmUnit::Ohms}, {4.7, 3, AlarmUnit::Ohms}, 0, {}, 0},
        {"above 4.7kohm", "above 4.7 k\u2126", Kind::Above, {4.7, 3, AlarmUnit::Ohms}, {4.7, 3, AlarmUnit::Ohms}, 0, {}, 0},
        {"above 4.7 KOHM", "above 4.7 k\u2126", Kind::Above, {4.7, 3, AlarmUnit::Ohms}, {4.7, 3, AlarmUnit::Ohms}, 0, {}, 0},
        {"above 2 Mohms", "above 2 M\u2126", Kind::Above, {2, 6, AlarmUnit::Ohms}, {2, 6, AlarmUnit::Ohms}, 0, {}, 0},
        {"below -0.2V", "below -0.2 V", Kind::Below, {-0.2, 0, V}, {-0.2, 0, V}, 0, {}, 0},
        {"above 1.5", "above 1.5", Kind::Above, {1.5, 0, AlarmUnit::DisplayedNumber}, {1.5, 0, AlarmUnit::DisplayedNumber}, 0, {}, 0},
        {"above +.5", "above 0.5", Kind::Above, {0.5, 0, AlarmUnit::DisplayedNumber}, {0.5, 0, AlarmUnit::DisplayedNumber}, 0, {}, 0},
        {"above 100nF", "above 100 nF", Kind::Above, {100, -9, AlarmUnit::Farads}, {100, -9, AlarmUnit::Farads}, 0, {}, 0},
        {"below 10 pf", "below 10 pF", Kind::Below, {10, -12, AlarmUnit::Farads}, {10, -12, AlarmUnit::Farads}, 0, {}, 0},
        {"below 50Hz", "below 50 Hz", Kind::Below, {50, 0, AlarmUnit::Hertz}, {50, 0, AlarmUnit::Hertz}, 0, {}, 0},
        {"above 1 MHZ", "above 1 MHz", Kind::Above, {1, 6, AlarmUnit::Hertz}, {1, 6, AlarmUnit::Hertz}, 0, {}, 0},
        {"above 3 mv", "above 3 mV", Kind::Above, {3, -3, V}, {3, -3, V}, 0, {}, 0},
        {"above 3 MV", "above 3 MV", Kind::Above, {3, 6, V}, {3, 6, V}, 0, {}, 0},
        {"above 2uA", "above 2 \u00B5A", Kind::Above, {2, -6, AlarmUnit::Amps}, {2, -6, AlarmUnit::Amps}, 0, {}, 0},
        {"above 2\u00B5A", "above 2 \u00B5A", Kind::Above, {2, -6, AlarmUnit::Amps}, {2, -6, AlarmUnit::Amps}, 0, {}, 0},
        {"above 2 \u03BCA", "above 2 \u00B5A", Kind::Above, {2, -6, AlarmUnit::Amps}, {2, -6, AlarmUnit::Amps}, 0, {}, 0},
        {"above 25\u00B0C", "above 25 \u00B0C", Kind::Above, {25, 0, AlarmUnit::Celsius}, {25, 0, AlarmUnit::Celsius}, 0, {}, 0},
        {"above 25 degC", "above 25 \u00B0C", Kind::Above, {25, 0, AlarmUnit::Celsius}, {25, 0, AlarmUnit::Celsius}, 0, {}, 0},
        {"above 98.6degf", "above 98.6 \u00B0F", Kind::Above, {98.6, 0, AlarmUnit::Fahrenheit}, {98.6, 0, AlarmUnit::Fahrenheit}, 0, {}, 0},
        {"above 5 W", "above 5 W", Kind::Above, {5, 0, AlarmUnit::Watts}, {5, 0, AlarmUnit::Watts}, 0, {}, 0},
        {"above 60%", "above 60 %", Kind::Above, {60, 0, AlarmUnit::Percent}, {60, 0, AlarmUnit::Percent}, 0, {}, 0},
        {"below 3V=", "below 3 V=", Kind::Below, {3, 0, AlarmUnit::DirectVolts}, {3, 0, AlarmUnit::DirectVolts}, 0, {}, 0},
        {"below 3 VDC", "below 3 V=", Kind::Below, {3, 0, AlarmUnit::DirectVolts}, {3, 0, AlarmUnit::DirectVolts}, 0, {}, 0},
        {"above 230V~", "above 230 V~", Kind::Above, {230, 0, AlarmUnit::AlternatingVolts}, {230, 0, AlarmUnit::AlternatingVolts}, 0, {}, 0},
        {"above 100 mVac", "above 100 mV~", Kind::Above, {100, -3, AlarmUnit::AlternatingVolts}, {100, -3, AlarmUnit::AlternatingVolts}, 0, {}, 0},
        {"above 2 mA~", "above 2 mA~", Kind::Above, {2, -3, AlarmUnit::AlternatingAmps}, {2, -3, AlarmUnit::AlternatingAmps}, 0, {}, 0},
        {"above 2 ADC", "above 2 A=", Kind::Above, {2, 0, AlarmUnit::DirectAmps}, {2, 0, AlarmUnit::DirectAmps}, 0, {}, 0},
        {"outside 4.9V..5.1V hysteresis 0.02V", "outside 4.9 V..5.1 V hysteresis 0.02 V", Kind::Outside,
         {4.9, 0, V}, {5.1, 0, V}, 0, Part{0.02, 0, V}, 0},
        {"outside 4.9..5.1V", "outside 4.9 V..5.1 V", Kind::Outside, {4.9, 0, V}, {5.1, 0, V}, 0, {}, 0},
        {"inside 4.9 V .. 5.1 V", "inside 4.9 V..5.1 V", Kind::Inside, {4.9, 0, V}, {5.1, 0, V}, 0, {}, 0},
        {"inside 900mV..1.1V", "inside 900 mV..1.1 V", Kind::Inside, {900, -3, V}, {1.1, 0, V}, 0, {}, 0},
        {"inside 0.9..1.1k\u2126", "inside 0.9 k\u2126..1.1 k\u2126", Kind::Inside, {0.9, 3, AlarmUnit::Ohms},
         {1.1, 3, AlarmUnit::Ohms}, 0, {}, 0},
        {"outside 0.9k..1100", "outside 0.9 k..1100", Kind::Outside, {0.9, 3, AlarmUnit::AnyQuantity},
         {1100, 0, AlarmUnit::AnyQuantity}, 0, {}, 0},
        {"outside -1..1", "outside -1..1", Kind::Outside, {-1, 0, AlarmUnit::DisplayedNumber},
         {1, 0, AlarmUnit::DisplayedNumber}, 0, {}, 0},
        {"below 3V for 5s", "below 3 V for 5 s", Kind::Below, {3, 0, V}, {3, 0, V}, 5000, {}, 0},
        {"below 3V for 2min", "below 3 V for 2 min", Kind::Below, {3, 0, V}, {3, 0, V}, 120000, {}, 0},
        {"below 3V for 1 h", "below 3 V for 1 h", Kind::Below, {3, 0, V}, {3, 0, V}, 3600000, {}, 0},
        {"below 3V for 500ms", "below 3 V for 500 ms", Kind::Below, {3, 0, V}, {3, 0, V}, 500, {}, 0},
        {"below 3V for 1.5 sec", "below 3 V for 1.5 s", Kind::Below, {3, 0, V}, {3, 0, V}, 1500, {}, 0},
        {"below 3V hysteresis 0.1", "below 3 V hysteresis 0.1 V", Kind::Below, {3, 0, V}, {3, 0, V}, 0, Part{0.1, 0, V}, 0},
        {"below 250mA hysteresis 5", "below 250 mA hysteresis 5 mA", Kind::Below, {250, -3, AlarmUnit::Amps},
         {250, -3, AlarmUnit::Amps}, 0, Part{5, -3, AlarmUnit::Amps}, 0},
        {"below 3V hysteresis 50mV", "below 3 V hysteresis 50 mV", Kind::Below, {3, 0, V}, {3, 0, V}, 0, Part{50, -3, V}, 0},
        {"below 4.7k hysteresis 100", "below 4.7 k hysteresis 100", Kind::Below, {4.7, 3, AlarmUnit::AnyQuantity},
         {4.7, 3, AlarmUnit::AnyQuantity}, 0, Part{100, 0, AlarmUnit::AnyQuantity}, 0},
        {"Below 3V Hysteresis 0.1V FOR 5 S", "below 3 V for 5 s hysteresis 0.1 V", Kind::Below, {3, 0, V}, {3, 0, V},
         5000, Part{0.1, 0, V}, 0},
        {"overload", "overload", Kind::Overload, None, None, 0, {}, 0},
        {" OVERLOAD for 2 s ", "overload for 2 s", Kind::Overload, None, None, 2000, {}, 0},
        {"silent 5 s", "silent 5 s", Kind::Silent, None, None, 0, {}, 5000},
        {"silent 5s", "silent 5 s", Kind::Silent, None, None, 0, {}, 5000},
        {"silent 2min", "silent 2 min", Kind::Silent, None, None, 0, {}, 120000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The UTF-8 literals are decoded into a QString, so Ω, µ and ° reach the parser intact.
        const AlarmCondition::Parsed parsed = AlarmCondition::parse(QString::fromUtf8(c.text));
        // ASSERT ends the case on a refusal, so the later dereferences run only on a parsed
        // condition; the streamed error shows why it was refused.
        ASSERT_TRUE(parsed.condition) << parsed.error.toStdString();
        EXPECT_TRUE(parsed.error.isEmpty());
        const AlarmCondition &condition = *parsed.condition;
        // The canonical text puts "for" before "hysteresis", whatever order was typed, and writes
        // a space between number and unit.
        EXPECT_EQ(condition.text().toStdString(), c.canonical);
        EXPECT_EQ(condition.kind(), c.kind);
        expectPart(condition.low(), c.low, "low");
        expectPart(condition.high(), c.high, "high");
        // Delays are compared in milliseconds: 2 min is 120000, and 1.5 sec is 1500. A bare
        // hysteresis takes the threshold's unit and prefix (250mA hysteresis 5 gives 5 mA) but
        // stays unprefixed beside a prefix-only value (4.7k hysteresis 100).
        EXPECT_EQ(condition.delay() ? condition.delay()->ms : 0, c.delayMs);
        ASSERT_EQ(condition.hysteresis().has_value(), c.hysteresis.has_value());
        if (c.hysteresis)
            expectPart(*condition.hysteresis(), *c.hysteresis, "hysteresis");
        // The silence duration is read only for silent conditions.
        if (c.kind == Kind::Silent) {
            EXPECT_EQ(condition.silence().ms, c.silenceMs);
        }

        // The canonical text must parse again and print the same text, for every case here.
        const AlarmCondition::Parsed again = AlarmCondition::parse(condition.text());
        ASSERT_TRUE(again.condition) << again.error.toStdString();
        EXPECT_EQ(again.condition->text(), condition.text());
    }
}

// Every refusal says which word it could not read, and why.
TEST(AlarmCondition, RefusesWhatItCannotReadNamingTheWord)
{
    // message is the whole error text expected for the input.
    struct Case {
        const char *text;
        const char *message;
    };
    // Words are quoted as typed, and a number followed by a space and its unit counts as one word,
    // as in "3 mQ". Messages of the form "X needs ..." come when the text ends before a needed
    // part, and they quote only the whole text. In 0n..5degf the bare low side takes °F from the
    // high side, so its prefix n is refused. Half of the 4.9..5.1 band is 0.1, so a hysteresis of
    // 0.2 is refused. 9000 h is 375 days, past a year, and 1234567890123456 has 16 significant
    // digits.
    const Case cases[] = {
        {"below 3Q", R"(cannot read "3Q" in "below 3Q": unknown unit "Q")"},
        {"below 3 mQ", R"(cannot read "3 mQ" in "below 3 mQ": unknown unit "mQ")"},
        {"outside 5V", R"("outside 5V" needs LOW..HIGH)"},
        {"outside 4.9 5.1", R"("outside 4.9 5.1" needs LOW..HIGH)"},
        {"", "no alarm condition: start with above, below, outside, inside, overload or silent"},
        {"abve 3V",
         R"(cannot read "abve" in "abve 3V": a condition starts with above, below, outside, inside, overload or silent)"},
        {"below", R"("below" needs a value, like "3 V")"},
        {"below V", R"(cannot read "V" in "below V": not a number)"},
        {"below 1,5V", R"(cannot read "1,5V" in "below 1,5V": the decimal point is ".")"},
        {"below -", R"(cannot read "-" in "below -": not a number)"},
        {"below 1234567890123456V", R"(cannot read "1234567890123456V" in "below 1234567890123456V": more than 15 significant digits)"},
        {"outside 5.1V..4.9V", R"(cannot read "5.1V..4.9V" in "outside 5.1V..4.9V": LOW must be below HIGH)"},
        {"inside 5V..5V", R"(cannot read "5V..5V" in "inside 5V..5V": LOW must be below HIGH)"},
        {"outside 4.9V..5.1A", R"(cannot read "5.1A" in "outside 4.9V..5.1A": units of "4.9V" and "5.1A" disagree)"},
        {"outside 4.9V..5.1V=", R"(cannot read "5.1V=" in "outside 4.9V..5.1V=": units of "4.9V" and "5.1V=" disagree)"},
        {"below 3V hysteresis 0.1A", R"(cannot read "0.1A" in "below 3V hysteresis 0.1A": units of "3V" and "0.1A" disagree)"},
        {"below 1.5 hysteresis 0.1V", R"(cannot read "0.1V" in "below 1.5 hysteresis 0.1V": units of "1.5" and "0.1V" disagree)"},
        {"below 1.5 hysteresis 100m", R"(cannot read "100m" in "below 1.5 hysteresis 100m": units of "1.5" and "100m" disagree)"},
        {"below 4.7k hysteresis 1V", R"(cannot read "1V" in "below 4.7k hysteresis 1V": units of "4.7k" and "1V" disagree)"},
        {"below 3V hysteresis -0.1V", R"(cannot read "-0.1V" in "below 3V hysteresis -0.1V": hysteresis must be more than 0)"},
        {"below 3V hysteresis 0", R"(cannot read "0" in "below 3V hysteresis 0": hysteresis must be more than 0)"},
        {"outside 4.9V..5.1V hysteresis 0.2V",
         R"(cannot read "0.2V" in "outside 4.9V..5.1V hysteresis 0.2V": hysteresis must be at most half the band)"},
        {"below 3V hysteresis", R"("below 3V hysteresis" needs a value after "hysteresis")"},
        {"above 25m\u00B0C", "cannot read \"25m\u00B0C\" in \"above 25m\u00B0C\": \u00B0C takes no prefix"},
        {"above 5k%", R"(cannot read "5k%" in "above 5k%": % takes no prefix)"},
        {"inside 0n..5degf", R"(cannot read "0n" in "inside 0n..5degf": °F takes no prefix)"},
        {"above 30% hysteresis 1m", R"(cannot read "1m" in "above 30% hysteresis 1m": % takes no prefix)"},
        {"below 3V for 5", R"(cannot read "5" in "below 3V for 5": a duration needs its unit: ms, s, min or h)"},
        {"below 3V for 5x", R"(cannot read "5x" in "below 3V for 5x": unknown duration unit "x" (ms, s, min or h))"},
        {"below 3V for 0 s", R"(cannot read "0 s" in "below 3V for 0 s": a duration must be longer than 0)"},
        {"below 3V for -5 s", R"(cannot read "-5 s" in "below 3V for -5 s": a duration must be longer than 0)"},
        {"below 3V for 9000 h", R"(cannot read "9000 h" in "below 3V for 9000 h": a duration must be at most a year)"},
        {"below 3V for", R"("below 3V for" needs a duration after "for", like "for 5 s")"},
        {"below 3V for s", R"(cannot read "s" in "below 3V for s": not a duration)"},
        {"below 3V for 5 s for 2 s", R"(cannot read "for" in "below 3V for 5 s for 2 s": "for" is given twice)"},
        {"below 3V foo", R"(cannot read "foo" in "below 3V foo": expected "for" or "hysteresis")"},
        {"below 3 5", R"(cannot read "5" in "below 3 5": expected "for" or "hysteresis")"},
        {"overload 3V", R"(cannot read "3V" in "overload 3V": only "for" may follow "overload")"},
        {"overload hysteresis 1", R"(cannot read "hysteresis" in "overload hysteresis 1": only "for" may follow "overload")"},
        {"silent", R"("silent" needs a duration, like "silent 5 s")"},
        {"silent 5", R"(cannot read "5" in "silent 5": a duration needs its unit: ms, s, min or h)"},
        {"silent 5 s for 2 s", R"(cannot read "for" in "silent 5 s for 2 s": nothing may follow "silent DURATION")"},
    };
    // Units must match exactly: V and V= disagree, and a plain displayed number disagrees with a
    // prefixed one such as 100m.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const AlarmCondition::Parsed parsed = AlarmCondition::parse(QString::fromUtf8(c.text));
        // gtest builds the streamed text only when the assertion fails, that is, when a condition
        // came back, so the dereference runs only on a present condition.
        EXPECT_FALSE(parsed.condition) << parsed.condition->text().toStdString();
        // The error text is compared whole, so any change of wording fails this case.
        EXPECT_EQ(parsed.error.toStdString(), c.message);
    }
}

} // namespace
} // namespace metrolog
