/*
 * Checks classini_file, a store of values under sections and keys, by writing bytes into a scratch
 * folder and driving the store through Load, Put, Get, Remove and Save. Results are checked either
 * by the values Get returns or by comparing the saved file byte for byte. A save straight after a
 * load serves as the way to see what the store holds, because the saved text lists every section
 * that has keys. Typed reads go through readBack, which uses a store with an empty path and never
 * touches the disk. Further cases cover saves that fail part way, targets that are no regular
 * file, and links.
 */
#include "settings/classini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include <cstdint>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace metrolog {
namespace {

// Each test gets a fresh QTemporaryDir, so no test sees another's files; the folder is removed
// again when the fixture is destroyed.
class IniFileTest : public testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("Metrolog.ini")); }

    // Writes the bytes exactly as given, with no text conversion, so line ends and byte order
    // marks reach Load unchanged. ASSERT_TRUE inside a void helper leaves only the helper; gtest
    // records the failure, but the calling test goes on.
    void writeFile(const std::string &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Returns the raw bytes. "<no file>" marks a file that cannot be opened, so a missing file
    // never compares equal to an expected empty one.
    std::string readFile() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return "<no file>";
        return file.readAll().toStdString();
    }

    QTemporaryDir dir;
};

// Each file is loaded and saved again; the saved text shows the whole store.
struct LoadCase {
    const char *name;
    // The bytes written before Load.
    std::string file;
    // The exact text Save must then write. Each section is a blank line and its header in upper
    // case, followed by its keys in lower case with their values as read. Sections and keys are
    // sorted.
    std::string saved;
};

// Traces: in EmptyHeaderStopsKeys, "[]" ends section s, and b=2 then belongs to no section and is
// dropped; s holds no key, so the file saves empty. In LastValueWinsAndSectionsMerge, "[ S ]" is
// trimmed and matches s, so A=4 replaces a=1 under the key a.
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
    // The store is saved right after Load, so the saved text is exactly what Load produced. The
    // ASSERT on Save stops the test before it reads a file that was never written.
    writeFile(GetParam().file);
    classini_file ini(path());
    ini.Load();
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), GetParam().saved);
}

// The fourth argument names each instance after its row, so a failure reads as, for example,
// Files/IniLoadTest.CrLfLineEnds.
INSTANTIATE_TEST_SUITE_P(Files, IniLoadTest, testing::ValuesIn(LoadCases),
                         [](const testing::TestParamInfo<LoadCase> &info) { return info.param.name; });

TEST_F(IniFileTest, GetIgnoresCaseOfSectionAndKey)
{
    writeFile("[Serial]\nSerialPort = /dev/ttyUSB0\n");
    classini_file ini(path());
    ini.Load();
    // A const char* default can convert to bool as well as to QString. The build fails unless a
    // call with three literals yields a QString.
    static_assert(std::is_same_v<decltype(ini.Get("a", "b", "c")), QString>,
                  "a string literal default must not pick the boolean Get");
    EXPECT_EQ(ini.Get(QStringLiteral("SERIAL"), QStringLiteral("serialport"), QString()),
              QStringLiteral("/dev/ttyUSB0"));
    // Section and key are both trimmed and compared without case, so " serial " finds [Serial].
    EXPECT_EQ(ini.Get(" serial ", "SERIALPORT", "none"), QStringLiteral("/dev/ttyUSB0"));
}

TEST_F(IniFileTest, LoadStartsFromAnEmptyStore)
{
    classini_file ini(path());
    // A value put before Load must be gone afterwards, both when no file exists and when the file
    // lacks that section.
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
    // The device itself is the path. The value put beforehand must be gone afterwards, so Load
    // empties the store even when it reads nothing.
    classini_file ini(QStringLiteral("/dev/zero"));
    ini.Put("s", "k", "put before load");
    ini.Load();
    EXPECT_EQ(ini.Get("s", "k", QString()), QString());
}

struct DefaultCase {
    const char *name;
    // Handed to a string Get on an empty store. The saved file then shows whether Get stored it.
    const char *defaultValue;
    std::string saved;
};

// Get returns the default untouched, such as " 5 ", but stores it trimmed as k=5. An empty or
// all-blank default is not stored, so section s never appears and the file is empty.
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
    // The text put under the key; expected is what a typed Get returns for it.
    const char *stored;
    T expected;
};

template <typename T>
T readBack(const char *stored, T defaultValue)
{
    // An empty path keeps this store off the disk; only Put and Get are used.
    classini_file ini{QString()};
    ini.Put("s", "k", stored);
    // The key exists, so a correct parse never falls back to the default.
    return ini.Get("s", "k", defaultValue);
}

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Reads parse a leading decimal with optional sign and exponent, cut the fraction toward zero
// (12.9 to 12, -3.7 to -3) and clamp to the int32 range (99999999999 to Int32Max, -1e400 to
// Int32Min). Text with no leading number reads 0, not the default 99; so do the words inf and nan,
// and "+-5".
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

// A leading number is kept and what follows is dropped (2.5V to 2.5). A finite text beyond float's
// range gives a signed infinity, and one too small for it gives 0. The spelled words for infinity
// and nan read 0.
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

// After "&h", the text is read as hex pairs for red, green and blue. A missing pair reads 0, and a
// lone digit counts as the whole pair (&hA gives 10). A pair keeps only its leading hex digits: in
// &h1G2345, 1G gives 1, 23 gives 35 and 45 gives 69; Z1 has no leading hex digit and gives 0.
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
    // The default 1,2,3 appears in no expected row, so a default returned by mistake fails.
    const RgbColor colour = readBack(GetParam().stored, RgbColor{1, 2, 3});
    EXPECT_EQ(colour.red, GetParam().expected.red);
    EXPECT_EQ(colour.green, GetParam().expected.green);
    EXPECT_EQ(colour.blue, GetParam().expected.blue);
}

INSTANTIATE_TEST_SUITE_P(Texts, ColourReadTest, testing::ValuesIn(ColourCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Only the word true, in any letter case, reads as true; yes and 1 read false.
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
    // The default is the opposite of the expected value, so a result that merely echoes the
    // default fails.
    EXPECT_EQ(readBack(GetParam().stored, !GetParam().expected), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, BooleanReadTest, testing::ValuesIn(BooleanCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFileTest, TypedValuesSurviveSaveAndLoad)
{
    // These values need exact text to survive: the smallest denormal, the most negative finite
    // float and both infinities must all read back equal.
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

// A typed Get on a missing key returns the default and stores it as text. A boolean becomes False,
// a colour becomes &h with two upper-case hex digits per channel, and numbers are written in
// decimal. Save lists the keys sorted.
TEST_F(IniFileTest, TypedGetOfMissingKeyStoresDefaultsTextForm)
{
    classini_file ini(path());
    EXPECT_EQ(ini.Get("t", "i", std::int32_t{-7}), -7);
    EXPECT_EQ(ini.Get("t", "s", 0.1f), 0.1f);
    EXPECT_TRUE(ini.Get("t", "c", RgbColor{10, 128, 255}) == (RgbColor{10, 128, 255}));
    EXPECT_FALSE(ini.Get("t", "b", false));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[T]\nb=False\nc=&h0A80FF\ni=-7\ns=0.1\n");
}

TEST_F(IniFileTest, UnloadedStoreSavesOnlyWhatWasPut)
{
    // Without Load, the store knows nothing of the file's DB section, so Save replaces the file
    // with only the two keys put.
    writeFile("\n[DB]\nmaxrecords=50000\n");
    classini_file ini(path());
    ini.Put("serial", "serialport", QStringLiteral("/dev/ttyUSB0"));
    ini.Put("UT71", "maxcounts", QString::number(20000));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[SERIAL]\nserialport=/dev/ttyUSB0\n\n[UT71]\nmaxcounts=20000\n");
}

TEST_F(IniFileTest, EmptyStoreSavesEmptyFile)
{
    // An empty store does not leave the old file as it was; Save truncates it to zero bytes.
    writeFile("\n[DB]\nmaxrecords=50000\n");
    classini_file ini(path());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "");
}

// Save returns false both for an empty path and for a path whose folder does not exist.
TEST_F(IniFileTest, SaveWithoutUsablePathReportsFailure)
{
    classini_file noPath{QString()};
    noPath.Put("s", "k", "v");
    EXPECT_FALSE(noPath.Save());

    classini_file missingFolder(dir.filePath(QStringLiteral("missing/Metrolog.ini")));
    missingFolder.Put("s", "k", "v");
    EXPECT_FALSE(missingFolder.Save());
}

// A file size limit makes the write fail part way, as a full disk would. A
// small file stays in Qt's write buffer until the file is closed, so only the
// last write fails.
struct FullDiskCase {
    const char *name;
    // The length of the new value, in characters of x.
    int valueLength;
    // The limit handed to FileSizeLimit while Save runs. Each case's saved text is larger:
    // SmallFile saves "\n[S]\nk=xxx\n", which is 11 bytes against a limit of 8.
    rlim_t limit;
};

const FullDiskCase FullDiskCases[] = {
    {"LargeFile", 16384, 4096},
    {"SmallFile", 3, 8},
};

class IniFullDiskTest : public IniFileTest, public testing::WithParamInterface<FullDiskCase> {};

TEST_P(IniFullDiskTest, FailedSaveKeepsPreviousFile)
{
    writeFile("\n[S]\nk=old\n");
    classini_file ini(path());
    ini.Put("s", "k", QString(GetParam().valueLength, QLatin1Char('x')));

    bool saved = true;
    {
        // The limit lives in this inner scope, so it is lifted before readFile and the folder
        // listing run.
        FileSizeLimit limit(GetParam().limit);
        saved = ini.Save();
    }

    EXPECT_FALSE(saved);
    // ErrorText must name the settings file's path.
    EXPECT_TRUE(ini.ErrorText().contains(path())) << ini.ErrorText().toStdString();
    const std::string after = readFile();
    // The old text must be intact, neither truncated nor partly overwritten. Only its byte count
    // is printed on failure.
    EXPECT_TRUE(after == "\n[S]\nk=old\n") << "file now holds " << after.size() << " bytes";
    // Only Metrolog.ini may remain, so nothing Save created on the way is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Metrolog.ini")});
}

INSTANTIATE_TEST_SUITE_P(Files, IniFullDiskTest, testing::ValuesIn(FullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase> &info) { return info.param.name; });

// Load reads only a regular file; Save replaces nothing else. A FIFO or device
// node in the scratch folder stands for a device or pipe elsewhere, which an
// ordinary file must never replace.
struct NonRegularTargetCase {
    const char *name;
    // When true, the node is made under the name node, and Metrolog.ini becomes a symbolic link to
    // it.
    bool throughLink;
    // The file type bits from sys/stat.h for the node to create.
    mode_t type;
};

const NonRegularTargetCase NonRegularTargetCases[] = {
    {"Fifo", false, S_IFIFO},
    {"LinkToFifo", true, S_IFIFO},
    {"LinkToDevice", true, S_IFCHR},
    {"Folder", false, S_IFDIR},
};

class IniNonRegularTargetTest : public IniFileTest, public testing::WithParamInterface<NonRegularTargetCase> {};

TEST_P(IniNonRegularTargetTest, SaveRefusesAndLeavesItAlone)
{
    const NonRegularTargetCase &c = GetParam();
    const QString node = c.throughLink ? dir.filePath(QStringLiteral("node")) : path();
    const QByteArray name = QFile::encodeName(node);
    // A folder is made with mkdir. FIFOs and character devices are made with mknod, which may be
    // refused to an unprivileged user; the case is then skipped.
    if (c.type == S_IFDIR) {
        ASSERT_TRUE(QDir().mkdir(node));
    } else if (mknod(name.constData(), c.type | 0666, c.type == S_IFCHR ? makedev(1, 3) : 0) != 0) {
        GTEST_SKIP() << "this user may not make such a file";
    }
    if (c.throughLink) {
        // The link's target is the node's full path.
        ASSERT_EQ(symlink(name.constData(), QFile::encodeName(path()).constData()), 0);
    }

    classini_file ini(path());
    ini.Put("s", "k", "v");
    EXPECT_FALSE(ini.Save());
    // The error must name the node, which in the link cases is the target rather than path().
    EXPECT_TRUE(ini.ErrorText().contains(node)) << ini.ErrorText().toStdString();

    struct stat status{};
    // lstat does not follow links, so this checks that the node itself kept its type.
    ASSERT_EQ(lstat(name.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, c.type);
    EXPECT_EQ(QFileInfo(path()).isSymLink(), c.throughLink);
    // Counts every entry, hidden and system ones included: the node alone, or the node plus the
    // link. Save therefore left no new file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              c.throughLink ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, IniNonRegularTargetTest, testing::ValuesIn(NonRegularTargetCases),
                         [](const testing::TestParamInfo<NonRegularTargetCase> &info) { return info.param.name; });

TEST_F(IniFileTest, SaveWritesThroughALinkToARegularFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString real = dir.filePath(QStringLiteral("real/settings.ini"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[s]\nk=old\n");
    }
    // The target is relative and resolves from the folder that holds the link.
    ASSERT_EQ(symlink("real/settings.ini", QFile::encodeName(path()).constData()), 0);

    classini_file ini(path());
    ini.Load();
    ini.Put("s", "k", "new");
    ASSERT_TRUE(ini.Save()) << ini.ErrorText().toStdString();
    EXPECT_TRUE(ini.ErrorText().isEmpty());
    // The path is still a link to the same file, so Save wrote into the target instead of
    // replacing the link with a regular file.
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), real);
    EXPECT_EQ(readFile(), "\n[S]\nk=new\n");
    // Hidden files are listed too, so any leftover file beside the target is caught.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.ini")});
}

TEST_F(IniFileTest, SaveThenLoadGivesBackTrimmedValues)
{
    // value is what Put stores; loaded is what Get must return after a save and a fresh load, with
    // surrounding blanks gone.
    struct Entry {
        const char *section;
        const char *key;
        const char *value;
        const char *loaded;
    };
    // "A/B"+"c" and "A"+"b/c" are different values although both join to "A/B/C" in some letter case.
    const Entry entries[] = {
        {" serial ", "SerialPort", "  /dev/ttyUSB0 ", "/dev/ttyUSB0"},
        {"A/B", "c", "section with slash", "section with slash"},
        {"A", "b/c", "key with slash", "key with slash"},
        {"s", "equals", "a=b", "a=b"},
        {"s", "#a", "x", "x"},
        {"Ger\xC3\xA4t", "Stra\xC3\x9F" "e", "Gr\xC3\xBCn", "Gr\xC3\xBCn"},
    };
    classini_file written(path());
    for (const Entry &e : entries)
        written.Put(e.section, e.key, e.value);
    ASSERT_TRUE(written.Save());

    classini_file read(path());
    read.Load();
    for (const Entry &e : entries)
        EXPECT_EQ(read.Get(e.section, e.key, QString()), QString::fromUtf8(e.loaded)) << e.section << "/" << e.key;
}

TEST_F(IniFileTest, LineBreakInValueCannotForgeLines)
{
    classini_file written(path());
    // Each CR and each LF in the value is written as one space, so \r\n becomes two spaces and the
    // value stays on one line. The [UT71] inside it is never read as a header, and the real
    // maxcounts is kept.
    written.Put("serial", "serialport", "x\n[UT71]\r\nmaxcounts=0");
    written.Put("UT71", "maxcounts", "20000");
    ASSERT_TRUE(written.Save());

    classini_file read(path());
    read.Load();
    EXPECT_EQ(read.Get("UT71", "maxcounts", QString()), QStringLiteral("20000"));
    EXPECT_EQ(read.Get("serial", "serialport", QString()), QStringLiteral("x [UT71]  maxcounts=0"));
}

TEST_F(IniFileTest, RemoveSectionTakesOnlyThatSection)
{
    classini_file ini(path());
    ini.Put("UT71", "maxcounts", "20000");
    ini.Put("ut71", "other", "1");
    ini.Put("UT71X", "kept", "2");
    ini.Put("UT71/X", "kept", "3");
    ini.Put("Serial", "serialport", "4");
    // The name is trimmed and compared without case, so the keys put under both UT71 and ut71 go.
    // UT71X and UT71/X are other sections and stay.
    ini.Remove_Section(" ut71 ");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[SERIAL]\nserialport=4\n\n[UT71/X]\nkept=3\n\n[UT71X]\nkept=2\n");
}

TEST_F(IniFileTest, RemoveAndClear)
{
    classini_file ini(path());
    ini.Put("s", "a", "1");
    ini.Put("s", "b", "2");
    // Remove trims and ignores case as Get does. Removing an absent key is no error and changes
    // nothing.
    ini.Remove("S", " A ");
    ini.Remove("s", "missing");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[S]\nb=2\n");

    // Clear empties the store, so the next Save writes an empty file.
    ini.Clear();
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "");
}

} // namespace
} // namespace metrolog
