#include "files/UnfinishedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// A noted folder goes with every file in it, however many, when the
// noted files are unlinked, as a stop signal does; one removed in the
// ordinary way goes too and is forgotten.
TEST(UnfinishedFiles, ANotedFolderIsRemovedWithTheFilesInIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *name;
        int files;
        bool bySignal;
    };
    const Case cases[] = {{"empty", 0, true}, {"two files", 2, true}, {"more than a read of entries", 300, true},
                          {"removed by its owner", 3, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray pattern = QFile::encodeName(dir.filePath(QStringLiteral("scratch."))) + "XXXXXX";
        int place = -1;
        ASSERT_TRUE(UnfinishedFiles::createFolder(pattern, place));
        ASSERT_GE(place, 0);
        ASSERT_FALSE(pattern.endsWith("XXXXXX"));
        const QString folder = QFile::decodeName(pattern);
        for (int i = 0; i < c.files; ++i) {
            QFile file(folder + QStringLiteral("/tmp.%1-with-a-long-name-to-fill-the-entries").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.bySignal) {
            UnfinishedFiles::unlinkAll();
            UnfinishedFiles::remove(place);
        } else {
            UnfinishedFiles::removeFolder(pattern, place);
        }
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

} // namespace
} // namespace metrolog
