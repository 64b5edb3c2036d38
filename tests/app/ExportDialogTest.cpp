#include "app/SaveFileDialog.h"
#include "views/PictureFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace metrolog {
namespace {

struct ExportTypeCase {
    const char *name;
    int downKeys;
    const char *file;
};

// The export dialog as the program sets it up, but Qt's own rather than the
// platform's so that it runs offscreen. The name it gives back must be the
// one its replace question was about.
TEST(ExportDialog, NamesTheFileByTheChosenTypeAndAsksBeforeReplacingIt)
{
    const ExportTypeCase cases[] = {
        {"type left as it is", 0, "DataFile.txt"},
        {"database", 1, "DataFile.db"},
        {"CSV", 2, "DataFile.csv"},
        {"Excel workbook", 3, "DataFile.xlsx"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const ExportTypeCase &c : cases) {
        QFile earlier(folder.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }

    for (const ExportTypeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QtSaveFileDialog::prepare(dialog, folder.path());
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"Text File (*.txt)", "DB File (*.db)", "CSV File (*.csv)",
                                                     "Excel Workbook (*.xlsx)"}));
        dialog.show();
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < c.downKeys; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        EXPECT_EQ(dialog.selectedFiles().join(QLatin1Char('|')).toStdString(),
                  folder.filePath(QString::fromLatin1(c.file)).toStdString());

        QString question;
        QTimer::singleShot(0, &dialog, [&question] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Save)->click();
        EXPECT_EQ(question.toStdString(), std::string(c.file) + " already exists.\nDo you want to replace it?");
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

// Points the user's home and settings folders at a scratch folder while it
// lives.
class ScratchHome {
public:
    explicit ScratchHome(const QString &home)
        : mHome(qgetenv("HOME")), mConfig(qgetenv("XDG_CONFIG_HOME")), mHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~ScratchHome()
    {
        qputenv("HOME", mHome);
        if (mHadConfig)
            qputenv("XDG_CONFIG_HOME", mConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray mHome;
    QByteArray mConfig;
    bool mHadConfig;
};

struct StartFolderCase {
    const char *name;
    const char *given;
    const char *makeFirst;
    const char *starts;
};

// The dialog starts where the last export went; without one, or with a
// folder gone since, on the desktop, else in the home folder, never where
// Qt falls back to (the folder the last dialog showed).
TEST(ExportDialog, SaysWhatItIsAndStartsInTheFolderGiven)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScratchHome scratchHome(home.path());
    const StartFolderCase cases[] = {
        {"none yet, no desktop", "", "", ""},
        {"folder last saved to", "runs", "runs", "runs"},
        {"folder gone, no desktop", "removed", "", ""},
        {"none yet", "", "Desktop", "Desktop"},
        {"folder gone", "removed", "", "Desktop"},
        {"folder last saved to, beside a desktop", "runs", "", "runs"},
    };
    for (const StartFolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(home.path());
        if (*c.makeFirst) {
            ASSERT_TRUE(folder.mkpath(QString::fromUtf8(c.makeFirst)));
        }
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QString given = QString::fromUtf8(c.given);
        QtSaveFileDialog::prepare(dialog, given.isEmpty() ? QString() : folder.filePath(given));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save the recording"));
        EXPECT_EQ(dialog.labelText(QFileDialog::FileName), QStringLiteral("File name:"));
        EXPECT_EQ(dialog.directory().absolutePath(), folder.absoluteFilePath(QString::fromUtf8(c.starts)));
    }
}

// The picture dialog: the chosen kind names the file and comes back with
// it, so that the scale follows.
TEST(PictureDialog, NamesTheFileByTheChosenKindAndGivesTheKindBack)
{
    struct Case {
        int downKeys;
        const char *file;
        double scale;
    };
    const Case cases[] = {
        {0, "Chart.png", 1.0},
        {1, "Chart.png", 2.0},
        {2, "Chart.svg", 1.0},
        {3, "Chart.pdf", 1.0},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QtSaveFileDialog::preparePicture(dialog, folder.path());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save the picture"));
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"PNG image (*.png)", "PNG image, twice the size (*.png)",
                                                     "SVG drawing (*.svg)", "PDF document (*.pdf)"}));
        dialog.show();
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < c.downKeys; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        const PictureTarget target = PictureTargetOf({dialog.selectedFiles().front(), dialog.selectedNameFilter()});
        EXPECT_EQ(target.path, folder.filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(target.scale, c.scale);
    }
}

} // namespace
} // namespace metrolog
