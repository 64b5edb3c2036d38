// How the settings file is written: what it holds after a save, a save
// that fails, a target that is no regular file, and removing entries.

#include "FileSizeLimit.h"
#include "IniFileFixture.h"

#include "settings/classini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace metrolog {
namespace {

// Each typed Get finds no key, returns its default and writes that default back as text. The file
// then shows the four text forms sorted by key: b, c, i, s.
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
    // No Load takes place, so Save overwrites the file with the two puts, and the DB section on
    // disk is lost.
    writeFile("\n[DB]\nmaxrecords=50000\n");
    classini_file ini(path());
    ini.Put("serial", "serialport", QStringLiteral("/dev/ttyUSB0"));
    ini.Put("UT71", "maxcounts", QString::number(20000));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[SERIAL]\nserialport=/dev/ttyUSB0\n\n[UT71]\nmaxcounts=20000\n");
}

TEST_F(IniFileTest, EmptyStoreSavesEmptyFile)
{
    // Save of an empty store still writes the file, leaving zero bytes.
    writeFile("\n[DB]\nmaxrecords=50000\n");
    classini_file ini(path());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "");
}

TEST_F(IniFileTest, SaveWithoutUsablePathReportsFailure)
{
    // Save reports false both for an empty path and for a folder that does not exist.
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
    // Characters of x that make up the new value. With 16384 characters against a limit of 4096,
    // the write runs out part way.
    int valueLength;
    // The size cap while Save runs. SmallFile's saved text is 11 bytes, three more than its limit.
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
        // Leaving the braces restores the old limit before anything is read back.
        FileSizeLimit limit(GetParam().limit);
        saved = ini.Save();
    }

    EXPECT_FALSE(saved);
    // After the failure, the error names the file, the old bytes are untouched and no other file
    // remains in the folder.
    EXPECT_TRUE(ini.ErrorText().contains(path())) << ini.ErrorText().toStdString();
    const std::string after = readFile();
    EXPECT_TRUE(after == "\n[S]\nk=old\n") << "file now holds " << after.size() << " bytes";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Metrolog.ini")});
}

INSTANTIATE_TEST_SUITE_P(Files, IniFullDiskTest, testing::ValuesIn(FullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase> &info) { return info.param.name; });

// Load reads only a regular file; Save replaces nothing else. A FIFO or device
// node in the scratch folder stands for a device or pipe elsewhere, which an
// ordinary file must never replace.
struct NonRegularTargetCase {
    const char *name;
    bool throughLink;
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
    // In the link cases the node gets its own name and Metrolog.ini will point at it; otherwise
    // the node sits at the settings path itself.
    const QString node = c.throughLink ? dir.filePath(QStringLiteral("node")) : path();
    const QByteArray name = QFile::encodeName(node);
    if (c.type == S_IFDIR) {
        ASSERT_TRUE(QDir().mkdir(node));
    } else if (mknod(name.constData(), c.type | 0666, c.type == S_IFCHR ? makedev(1, 3) : 0) != 0) {
        GTEST_SKIP() << "this user may not make such a file";
    }
    if (c.throughLink) {
        ASSERT_EQ(symlink(name.constData(), QFile::encodeName(path()).constData()), 0);
    }

    classini_file ini(path());
    ini.Put("s", "k", "v");
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(ini.ErrorText().contains(node)) << ini.ErrorText().toStdString();

    struct stat status{};
    // lstat looks at the node and not through any link, so a node that Save had replaced would
    // show a different type.
    ASSERT_EQ(lstat(name.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, c.type);
    EXPECT_EQ(QFileInfo(path()).isSymLink(), c.throughLink);
    // The total entry count, hidden and system entries included, shows that Save created nothing
    // next to the node.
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
    // A relative target, resolved against the link's own folder.
    ASSERT_EQ(symlink("real/settings.ini", QFile::encodeName(path()).constData()), 0);

    classini_file ini(path());
    ini.Load();
    ini.Put("s", "k", "new");
    ASSERT_TRUE(ini.Save()) << ini.ErrorText().toStdString();
    EXPECT_TRUE(ini.ErrorText().isEmpty());
    // symLinkTarget gives the resolved absolute path, so equality shows the link was kept and
    // still points at real.
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), real);
    EXPECT_EQ(readFile(), "\n[S]\nk=new\n");
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("settings.ini")});
}

TEST_F(IniFileTest, SaveThenLoadGivesBackTrimmedValues)
{
    // section, key and value go to Put; loaded is what Get returns after Save and a fresh Load.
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
    // CR and LF become one space each, so a header forged inside the value cannot override UT71's
    // own maxcounts.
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
    // Only the section whose trimmed name matches without case is removed; names that merely start
    // with UT71 stay.
    ini.Remove_Section(" ut71 ");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[SERIAL]\nserialport=4\n\n[UT71/X]\nkept=3\n\n[UT71X]\nkept=2\n");
}

TEST_F(IniFileTest, RemoveAndClear)
{
    classini_file ini(path());
    ini.Put("s", "a", "1");
    ini.Put("s", "b", "2");
    // Section and key match as in Get, trimmed and without case, and a missing key is ignored.
    ini.Remove("S", " A ");
    ini.Remove("s", "missing");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "\n[S]\nb=2\n");

    // After Clear, Save writes zero bytes.
    ini.Clear();
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(), "");
}

} // namespace
} // namespace metrolog
