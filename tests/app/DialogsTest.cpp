#include "AppFakes.h"

#include "app/PortChoice.h"
#include "app/SaveFileDialog.h"
#include "app/winHelp.h"
#include "app/winSerial.h"
#include "meter/MeterLink.h"
#include "meter/QtSerialControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace metrolog {
namespace {

std::vector<SerialPortEntry> threePorts()
{
    return {
        {QStringLiteral("ttyS0 (built-in)"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("ttyUSB0 (USB-Serial)"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("ttyUSB1 (USB-Serial)"), QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyUSB1")},
    };
}

class PortDialog : public ::testing::Test {
protected:
    winSerial &dialog()
    {
        if (!mDialog)
            mDialog = std::make_unique<winSerial>(PortChoice{link, ports, messages, serialPortName});
        return *mDialog;
    }

    MeterLink link{std::make_unique<QtSerialControl>()};
    FixedPortList ports{threePorts()};
    RecordingMessages messages;
    QString serialPortName;
    std::unique_ptr<winSerial> mDialog;
};

struct PreselectCase {
    const char *name;
    const char *stored;
    int row;
};

TEST_F(PortDialog, PreselectsTheStoredPort)
{
    const PreselectCase cases[] = {
        {"second port", "/dev/ttyUSB0", 1},
        {"no match", "/dev/ttyACM0", -1},
        {"nothing stored", "", -1},
    };
    for (const PreselectCase &c : cases) {
        SCOPED_TRACE(c.name);
        serialPortName = QString::fromUtf8(c.stored);
        mDialog.reset();
        EXPECT_EQ(dialog().PopupMenu1()->count(), 3);
        EXPECT_EQ(dialog().PopupMenu1()->itemText(1), QStringLiteral("ttyUSB0 (USB-Serial)"));
        EXPECT_EQ(dialog().PopupMenu1()->currentIndex(), c.row);
    }
}

TEST_F(PortDialog, OkWithoutASelectionKeepsTheDialogOpen)
{
    serialPortName = QStringLiteral("/dev/ttyACM0");
    QSignalSpy finished(&dialog(), &QDialog::finished);
    dialog().btnOK_Action();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PortDialog, OkOnAPortThatFailsReportsTheNumberAndRemembersThePort)
{
    link.setConnected(true);
    dialog().PopupMenu1()->setCurrentIndex(2);
    QSignalSpy finished(&dialog(), &QDialog::finished);
    dialog().btnOK_Action();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(), QStringLiteral("Couldn't open the device: 2"));
    EXPECT_FALSE(link.Connected());
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(PortDialog, CancelChangesNothing)
{
    serialPortName = QStringLiteral("/dev/ttyUSB0");
    link.setConnected(true);
    dialog().PopupMenu1()->setCurrentIndex(2);
    dialog().btnCancel_Action();
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(serialPortName, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(messages.shown.empty());
}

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

TEST(HelpWindow, ShowsNameAndVersionAndClosesOnReturn)
{
    winHelp help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Metrolog HELP"));
    EXPECT_EQ(help.Label1()->text(), QStringLiteral("Metrolog"));
    EXPECT_TRUE(help.Label2()->text().startsWith(QStringLiteral("Version V0.10")));
    help.show();
    QSignalSpy finished(&help, &QDialog::finished);
    QTest::keyClick(&help, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(help.result(), QDialog::Accepted);
}

} // namespace
} // namespace metrolog
