/*
 * Checks the picture accessors against a scratch resource folder. Each accessor must read its own
 * file; a missing or unreadable file, or a missing folder, gives a null picture; and a picture
 * once read is kept. The fixture points the accessors at the scratch folder before each test and
 * clears the setting afterwards. Across tests, the expectations rely on a new folder replacing
 * pictures read from the last one: dot() is read in one test and expected null in another.
 */
#include "display/Pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setResourceFolder(folder.path());
    }
    void TearDown() override { setResourceFolder(QString()); }

    // A picture whose width tells which file it came from.
    void writePicture(const QString &fileName, int width) const
    {
        // The picture is three rows of opaque red; only its width carries meaning.
        QImage picture(width, 3, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QDir(folder.path()).filePath(fileName)));
    }

    QTemporaryDir folder;
};

TEST_F(PicturesTest, EachAccessorReadsItsOwnFile)
{
    const struct {
        const char *fileName;
        QImage (*accessor)();
    } cases[] = {
        {"7seg_a.png", seg_a},
        {"7seg_b.png", seg_b},
        {"7seg_c.png", seg_c},
        {"7seg_d.png", seg_d},
        {"7seg_e.png", seg_e},
        {"7seg_f.png", seg_f},
        {"7seg_g.png", seg_g},
        {"dot.png", dot},
        {"neg.png", neg},
        {"piep_32.png", piep_32},
        {"diode_32.png", diode_32},
        {"plugs_usb_A_micro_usb-32.png", plugs_usb_A_micro_usb32},
        {"exit_32.png", exit_32},
        {"Info_32.png", Info_32},
        {"start_32.png", start_32},
        {"stop_32.png", stop_32},
        {"delete_32.png", delete_32},
        {"save_32.png", save_32},
        {"table_32.png", table_321},
        {"plus_32.png", plus_32},
        {"fit_32.png", fit_32},
        {"minus_32.png", minus_32},
        {"zoom_in_32.png", zoom_in_32},
        {"rewind2_32.png", rewind2_32},
        {"rewind_32.png", rewind_32},
        {"forward_32.png", forward_32},
        {"forward2_32.png", forward2_32},
        {"UT71B_370.png", UT71B_370},
        {"usb_plug.png", usb_plug},
        {"Logo_KW_64.png", Logo_KW_64},
    };
    // Widths run from 1 to 30, one per file in table order, so an accessor that read a neighbour's
    // file would report the wrong width.
    int width = 1;
    for (const auto &c : cases)
        writePicture(QString::fromLatin1(c.fileName), width++);
    width = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(c.accessor().width(), width++);
    }
}

TEST_F(PicturesTest, MissingFileGivesNoPictureUntilItAppears)
{
    // A missing file's null result must not be kept: once dot.png is written, the next call finds
    // it.
    EXPECT_TRUE(dot().isNull());
    writePicture(QStringLiteral("dot.png"), 6);
    EXPECT_EQ(dot().width(), 6);
}

TEST_F(PicturesTest, PictureIsKeptOnceRead)
{
    writePicture(QStringLiteral("neg.png"), 32);
    ASSERT_EQ(neg().width(), 32);
    // The first read is asserted before the removal; otherwise the second read would only be
    // testing a missing file.
    ASSERT_TRUE(QDir(folder.path()).remove(QStringLiteral("neg.png")));
    EXPECT_EQ(neg().width(), 32);
}

TEST_F(PicturesTest, MissingFolderGivesNoPicture)
{
    setResourceFolder(QDir(folder.path()).filePath(QStringLiteral("absent")));
    EXPECT_TRUE(seg_a().isNull());
    EXPECT_TRUE(Logo_KW_64().isNull());
}

TEST_F(PicturesTest, UnreadableFileGivesNoPicture)
{
    QFile broken(QDir(folder.path()).filePath(QStringLiteral("usb_plug.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // These bytes are not a picture, so the accessor's read fails.
    broken.write("not a picture");
    broken.close();
    EXPECT_TRUE(usb_plug().isNull());
}

} // namespace
} // namespace metrolog
