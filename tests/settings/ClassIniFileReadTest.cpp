// What the settings file gives back: the text it holds, defaults for what it
// lacks, and the values read as numbers, colours and booleans.

#include "IniFileFixture.h"

#include "settings/classini_file.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace metrolog {
namespace {

// Each file is loaded and saved again; the saved text shows the whole store.
struct LoadCase {
    const char *name;
    std::string file;
    std::string saved;
};

// Saved text gives each section a leading blank line and an upper-cased header, with keys
// lower-cased and sorted and values kept as they are. A section without keys, or a store without
// entries, saves nothing. Keys before any header, or after a blank or empty header, are dropped
// until the next real header. The same section written in another case merges, and the last value
// wins.
const LoadCase LoadCases[] = {
    {"HeaderAndSpacedKey", "[Serial]\nSerialPort = /dev/ttyUSB0\n", "\n[SERIAL]\nserialport=/dev/ttyUSB0\n"},
    {"ValueKeepsLaterEquals", "[s]\na=b=c\n", "\n[S]\na=b=c\n"},
    {"EmptyValueOrKeyIgnored", "[s]\nkey=\n=value\nk = v\n", "\n[S]\nk=v\n"},
    {"KeysBeforeFirstHeaderIgnored", "a=1\n[s]\nb=2\n", "\n[S]\nb=2\n"},
    {"BlankHeaderStopsKeys", "[s]\na=1\n[ \t]\nb=2\n[t]\nc=3\n", "\n[S]\na=1\n\n[T]\nc=3\n"},
    {"EmptyHeaderStopsKeys", "[s]\n[]\nb=2\n", ""},
    {"LastValueWinsAndSectionsMerge", "[s]\na=1\nb=2\n[t]\nc=3\n[ S ]\nA=4\n", "\n[S]\na=4\nb=2\n\n[T]\nc=3\n"},
    {"NoCommentSyntax", "[s]\n; note\n#a=b\n", "\n[S]\n#a=b\n"},
    {"SortedOnSave", "[b]\nz=1\ny=2\n[a]\nx=3\n", "\n[A]\nx=3\n\n[B]\ny=2\nz=1\n"},
    {"CrLfLineEnds", "[s]\r\na=1\r\nb=2\r\n", "\n[S]\na=1\nb=2\n"},
    {"CrLineEnds", "[s]\ra=1\rb=2", "\n[S]\na=1\nb=2\n"},
    {"ByteOrderMark", "\xEF\xBB\xBF[s]\na=1\n", "\n[S]\na=1\n"},
    {"SectionWithSlash", "[A/B]\nc=v\n", "\n[A/B]\nc=v\n"},
    {"Utf8Names", "[Ger\xC3\xA4t]\nStra\xC3\x9F" "e=Gr\xC3\xBCn\n", "\n[GER\xC3\x84T]\nstra\xC3\x9F" "e=Gr\xC3\xBCn\n"},
    {"EmptyFile", "", ""},
};

class IniLoadTest : public IniFileTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(IniLoadTest, HoldsWhatTheFileSays)
{
    // The file goes through Load and then Save, so the check is on what the store holds, not on
    // the text that was first written.
    writeFile(GetParam().file);
    classini_file ini(path());
    ini.Load();
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Files, IniLoadTest, testing::ValuesIn(LoadCases),
                         [](const testing::TestParamInfo<LoadCase> &info) { return info.param.name; });

TEST_F(IniFileTest, GetIgnoresCaseOfSectionAndKey)
{
    writeFile("[Serial]\nSerialPort = /dev/ttyUSB0\n");
    classini_file ini(path());
    ini.Load();
    // Without a Get that takes a character pointer, a literal default would convert to bool by a
    // standard conversion, which ranks ahead of the user-defined one to QString.
    static_assert(std::is_same_v<decltype(ini.Get("a", "b", "c")), QString>,
                  "a string literal default must not pick the boolean Get");
    EXPECT_EQ(ini.Get(QStringLiteral("SERIAL"), QStringLiteral("serialport"), QString()),
              QStringLiteral("/dev/ttyUSB0"));
    // Blanks around the section name are ignored as well as its case.
    EXPECT_EQ(ini.Get(" serial ", "SERIALPORT", "none"), QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(IniFileTest, LoadStartsFromAnEmptyStore)
{
    // Load throws away what Put placed before it. This is checked both before any file is written
    // and after one is.
    classini_file ini(path());
    ini.Put("s", "k", "put before load");
    ini.Load();
    EXPECT_EQ(ini.Get("s", "k", QString()), QString());

    writeFile("[t]\nk=1\n");
    ini.Put("s", "k", "put before load");
    ini.Load();
    EXPECT_EQ(ini.Get("s", "k", QString()), QString());
    EXPECT_EQ(ini.Get("t", "k", QString()), QStringLiteral("1"));
}

// A device never ends; reading it as the settings file would never return.
TEST_F(IniFileTest, DeviceInsteadOfFileLoadsNothing)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
        GTEST_SKIP() << "no /dev/zero here";
    classini_file ini(QStringLiteral("/dev/zero"));
    ini.Put("s", "k", "put before load");
    // A value is put first, so this also shows that Load clears the store even when it reads
    // nothing from the device.
    ini.Load();
    EXPECT_EQ(ini.Get("s", "k", QString()), QString());
}

struct DefaultCase {
    const char *name;
    const char *defaultValue;
    std::string saved;
};

// A missing key's default comes back as given, blanks included, but Get also stores it trimmed. An
// empty or all-blank default leaves nothing to save.
const DefaultCase DefaultCases[] = {
    {"BlanksAroundStoredTrimmed", " 5 ", "\n[S]\nk=5\n"},
    {"EmptyNotStored", "", ""},
    {"AllBlankNotStored", " \t ", ""},
};

class IniDefaultTest : public IniFileTest, public testing::WithParamInterface<DefaultCase> {};

TEST_P(IniDefaultTest, MissingKeyReturnsDefaultUnchanged)
{
    classini_file ini(path());
    EXPECT_EQ(ini.Get("s", "k", GetParam().defaultValue), QString::fromUtf8(GetParam().defaultValue));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Defaults, IniDefaultTest, testing::ValuesIn(DefaultCases),
                         [](const testing::TestParamInfo<DefaultCase> &info) { return info.param.name; });

template <typename T>
struct TypedCase {
    const char *name;
    const char *stored;
    T expected;
};

template <typename T>
T readBack(const char *stored, T defaultValue)
{
    // With an empty path, Put and Get work on the in-memory store alone.
    classini_file ini{QString()};
    ini.Put("s", "k", stored);
    return ini.Get("s", "k", defaultValue);
}

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// The leading number is read with the fraction cut toward zero (12.9 to 12, -3.7 to -3) and the
// exponent applied (1e3 to 1000). Values out of range are clamped to the int32 limits. Letters,
// empty text, the words inf and nan, and a doubled sign give 0, never the default 99.
const TypedCase<std::int32_t> Int32Cases[] = {
    {"Fraction", "12.9", 12},
    {"NegativeFraction", "-3.7", -3},
    {"Letters", "abc", 0},
    {"Empty", "", 0},
    {"PlusSign", "+5", 5},
    {"LeadingBlank", " 7", 7},
    {"TrailingText", "42abc", 42},
    {"Exponent", "1e3", 1000},
    {"AboveRange", "99999999999", Int32Max},
    {"BelowRange", "-1e400", Int32Min},
    {"InfinityWord", "inf", 0},
    {"NanWord", "nan", 0},
    {"TwoSigns", "+-5", 0},
};

class Int32ReadTest : public testing::TestWithParam<TypedCase<std::int32_t>> {};

TEST_P(Int32ReadTest, ReadsLeadingNumber)
{
    EXPECT_EQ(readBack(GetParam().stored, std::int32_t{99}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, Int32ReadTest, testing::ValuesIn(Int32Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Numeric overflow gives an infinity of the same sign and underflow gives 0, yet the words for
// infinity and nan read as 0.
const TypedCase<float> SingleCases[] = {
    {"Fraction", "1.5", 1.5f},
    {"Exponent", "-2.25e2", -225.0f},
    {"LeadingPoint", ".5", 0.5f},
    {"Letters", "abc", 0.0f},
    {"TrailingText", "2.5V", 2.5f},
    {"Overflow", "1e40", Infinity},
    {"NegativeOverflow", "-1e40", -Infinity},
    {"Underflow", "1e-50", 0.0f},
    {"InfinityWord", "-inf", 0.0f},
    {"PlusInfinityWord", "+infinity", 0.0f},
    {"NanWord", "nan", 0.0f},
    {"NegativeNanWord", "-nan", 0.0f},
};

class SingleReadTest : public testing::TestWithParam<TypedCase<float>> {};

TEST_P(SingleReadTest, ReadsLeadingNumber)
{
    EXPECT_EQ(readBack(GetParam().stored, 99.0f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SingleReadTest, testing::ValuesIn(SingleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// After &h come up to three hex pairs, for red, green and blue. A missing pair reads 0, and a lone
// digit reads as itself (A to 10). A pair stops at its first non-hex character: 1G reads 1 and Z1
// reads 0. In 1G2345 the pairs 23 and 45 give 35 and 69.
const TypedCase<RgbColor> ColourCases[] = {
    {"UpperCase", "&h0A80FF", {10, 128, 255}},
    {"LowerCase", "&hff8000", {255, 128, 0}},
    {"OnlyRed", "&h0A", {10, 0, 0}},
    {"HalfPair", "&hA", {10, 0, 0}},
    {"BadPairReadsZero", "&hZ1FF", {0, 255, 0}},
    {"LeadingDigitsOfPair", "&h1G2345", {1, 35, 69}},
    {"Empty", "", {0, 0, 0}},
};

class ColourReadTest : public testing::TestWithParam<TypedCase<RgbColor>> {};

TEST_P(ColourReadTest, ReadsHexPairs)
{
    // The default {1, 2, 3} never comes back; empty text reads as black.
    const RgbColor colour = readBack(GetParam().stored, RgbColor{1, 2, 3});
    EXPECT_EQ(colour.red, GetParam().expected.red);
    EXPECT_EQ(colour.green, GetParam().expected.green);
    EXPECT_EQ(colour.blue, GetParam().expected.blue);
}

INSTANTIATE_TEST_SUITE_P(Texts, ColourReadTest, testing::ValuesIn(ColourCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Only the word true, in any case, reads true; yes, 1 and empty text read false.
const TypedCase<bool> BooleanCases[] = {
    {"Lower", "true", true},
    {"Upper", "TRUE", true},
    {"Capitalised", "True", true},
    {"Yes", "yes", false},
    {"One", "1", false},
    {"Empty", "", false},
};

class BooleanReadTest : public testing::TestWithParam<TypedCase<bool>> {};

TEST_P(BooleanReadTest, TrueOnlyForTrue)
{
    // The default is always the opposite of the expected value, so returning it would fail the
    // case.
    EXPECT_EQ(readBack(GetParam().stored, !GetParam().expected), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, BooleanReadTest, testing::ValuesIn(BooleanCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFileTest, TypedValuesSurviveSaveAndLoad)
{
    // These extremes must come back exactly. For the infinities this means Put writes them in some
    // form other than the words that SingleCases reads as 0.
    const float singles[] = {0.1f, -3.4028235e38f, std::numeric_limits<float>::denorm_min(), Infinity,
                             -Infinity};
    const std::int32_t integers[] = {Int32Min, -42, Int32Max};
    classini_file written(path());
    for (int i = 0; i < 5; ++i)
        written.Put("single", QString::number(i), singles[i]);
    for (int i = 0; i < 3; ++i)
        written.Put("int", QString::number(i), integers[i]);
    written.Put("colour", "c", RgbColor{10, 128, 255});
    written.Put("bool", "t", true);
    written.Put("bool", "f", false);
    ASSERT_TRUE(written.Save());

    classini_file read(path());
    read.Load();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read.Get("single", QString::number(i), 7.0f), singles[i]) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read.Get("int", QString::number(i), std::int32_t{7}), integers[i]) << i;
    EXPECT_TRUE(read.Get("colour", "c", RgbColor{}) == (RgbColor{10, 128, 255}));
    EXPECT_TRUE(read.Get("bool", "t", false));
    EXPECT_FALSE(read.Get("bool", "f", true));
}

} // namespace
} // namespace metrolog
