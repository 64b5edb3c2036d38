#include "app/winHelp.h"
#include "display/Canvas.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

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

// What a new user needs before the first reading, beside the name and
// version.
TEST(HelpWindow, SaysHowToGetStarted)
{
    winHelp help;
    const QString text = help.txtGettingStarted()->toPlainText();
    const char *const points[] = {
        "Getting started",
        "Hold the meter's SEND key for about a second",
        "plug button",
        "serial ports",
        "USB HID cables",
        "udev rule",
        "70-metrolog.rules",
        "access",
        "~/.local/share/Metrolog/recordings",
        "restore",
        "metrolog FILE.db",
        "dropping the file on the main window",
        "no other shortcut keys",
        "Ctrl+L opens the alarms",
        "Ctrl+I Statistics",
        "Return presses OK",
    };
    for (const char *point : points)
        EXPECT_TRUE(text.contains(QString::fromUtf8(point))) << point;
    EXPECT_EQ(help.Label2()->text(), QStringLiteral("Version V0.10"));
    EXPECT_TRUE(help.txtGettingStarted()->isReadOnly());
}

// The text fits its box without scrolling, and no text runs into another
// control or off the window.
TEST(HelpWindow, EveryTextFitsItsPlace)
{
    winHelp help;
    help.show();
    QTextBrowser &start = *help.txtGettingStarted();
    EXPECT_LE(start.document()->size().height(), start.viewport()->height());
    EXPECT_FALSE(start.verticalScrollBar()->isVisible());
    const QWidget *texts[] = {help.Label1(), help.Label2(), &start, help.btnOK()};
    for (const QWidget *one : texts) {
        EXPECT_TRUE(help.rect().contains(one->geometry())) << one->metaObject()->className();
        for (const QWidget *other : texts) {
            if (one != other) {
                EXPECT_FALSE(one->geometry().intersects(other->geometry()));
            }
        }
        EXPECT_FALSE(one->geometry().intersects(help.Canvas1()->geometry()));
        EXPECT_FALSE(one->geometry().intersects(help.Canvas4()->geometry()));
    }
    for (const QLabel *label : {help.Label1(), help.Label2()}) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        EXPECT_LE(label->sizeHint().height(), label->height()) << label->text().toStdString();
    }
}

// The texts are sized in pixels like the main window's, so they keep to
// their designed boxes whatever dots per inch the screen reports.
TEST(HelpWindow, SizesItsTextsInPixels)
{
    winHelp help;
    EXPECT_EQ(help.Label1()->font().pixelSize(), 24);
    EXPECT_EQ(help.Label1()->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(help.Label2()->font().pixelSize(), 10);
    EXPECT_EQ(help.txtGettingStarted()->font().pixelSize(), 12);
}

} // namespace
} // namespace metrolog
