/*
 * Follows the main window's alarms from the settings file to what the user sees: a banner with an
 * acknowledge button, a marked display and its tooltip, beeps, and a recording started or stopped.
 * It also covers the dialog that edits the [Alarms] section. Each test writes settings that name
 * the simulated meter and hold the given alarm lines, opens the window, then feeds the readings
 * Low and High to raise and clear conditions. The dialog tests set modal.answer, which acts on the
 * dialog once the window runs it, and then read the saved settings back.
 */
#include "MainWindowFixture.h"

#include "app/AlarmBanner.h"
#include "app/winAlarms.h"
#include "plot/Figure.h"
#include "settings/Settings.h"
#include "recording/AlarmMonitor.h"
#include "store/RecordingEvent.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace metrolog {
namespace {

// 29.5 V= and 1234.5 V= on the same range.
const QByteArray Low = meterFrameBytes(countDigits(295), 4, 1, 0, 1);
// Low is below both 100 V and 2000 V; High is above 100 V but below 2000 V, so it clears a
// below-100 V alarm while a below-2000 V one stays raised.
const QByteArray High = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);

class MainWindowAlarmTest : public MainWindowFixture {
protected:
    // Opens the window on the simulated meter with `alarms` as the file's
    // [Alarms] section.
    void openWithAlarms(const QByteArray &alarms)
    {
        // The meter must be open before its device path can go into the settings; the fixture's
        // port list then offers only that port.
        ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
        ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
        // Written before makeWindow so that Event_Open reads it; the alarm lines go in as given,
        // so a test can also supply malformed ones.
        writeFile(settingsPath, "[Serial]\nSerialPort = " + meter.devicePath().toUtf8() + "\n[Alarms]\n" + alarms);
        makeWindow();
        window->Event_Open();
        ASSERT_TRUE(window->link().Connected());
    }

    // isVisibleTo asks whether the banner would show within the window, which works while the
    // window itself is not on screen.
    bool bannerShown() const { return window->alarmBanner()->isVisibleTo(window.get()); }
};

TEST_F(MainWindowAlarmTest, ARaisedAlarmShowsTheBannerAndMarksTheDisplayUntilItClears)
{
    openWithAlarms("alarm1=below 100V; beep\n");
    receive(High);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(window->displayAlarmed());

    receive(Low);
    ASSERT_TRUE(bannerShown());
    // The condition comes back written out with a space before the unit; only the start is
    // compared because the text then goes on with the time of the raise.
    EXPECT_TRUE(window->alarmBanner()->text().startsWith(QStringLiteral("Alarm: below 100 V: 29.5 V at ")))
        << window->alarmBanner()->text().toStdString();
    EXPECT_TRUE(window->displayAlarmed());
    EXPECT_TRUE(window->controls().GroupBox1->toolTip().contains(QStringLiteral("below 100 V")));

    // Put away, the alarm stays marked on the display while it is raised.
    QTest::mouseClick(window->alarmBanner()->acknowledgeButton(), Qt::LeftButton);
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(window->displayAlarmed());

    // Cleared, the condition takes away both the banner and the mark, and the tooltip is emptied.
    receive(High);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(window->displayAlarmed());
    EXPECT_TRUE(window->controls().GroupBox1->toolTip().isEmpty());
}

TEST_F(MainWindowAlarmTest, EscapeHidesTheBannerAndSilencesTheBeep)
{
    openWithAlarms("alarm1=below 100V; beep repeating\n");
    receive(Low);
    ASSERT_TRUE(bannerShown());
    EXPECT_TRUE(window->beepRepeating());
    // Escape on the window acknowledges: the banner goes and the beep stops, but the display stays
    // marked because the condition still holds.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(window->beepRepeating());
    EXPECT_TRUE(window->displayAlarmed());
}

TEST_F(MainWindowAlarmTest, ARepeatingBeepStopsWhenTheAlarmClears)
{
    openWithAlarms("alarm1=below 100V; beep repeating\nalarm2=below 2000V; beep\n");
    receive(Low);
    EXPECT_TRUE(window->beepRepeating());
    receive(High);
    // High clears alarm1 but alarm2 stays raised, so the banner remains while alarm1's repeating
    // beep ends: the beep follows its own alarm, not the banner.
    EXPECT_FALSE(window->beepRepeating());
    EXPECT_TRUE(bannerShown());
}

// With two alarms raised, the clearing of one leaves the other shown.
TEST_F(MainWindowAlarmTest, TheBannerStaysWhileAnotherAlarmIsRaised)
{
    openWithAlarms("alarm1=below 2000V\nalarm2=below 100V\n");
    receive(Low);
    ASSERT_TRUE(window->alarmBanner()->text().contains(QStringLiteral("below 100 V")));
    // Once alarm2 clears, the banner shows alarm1 with the 29.5 V read when it was raised, not the
    // later reading.
    receive(High);
    ASSERT_TRUE(bannerShown());
    EXPECT_TRUE(window->alarmBanner()->text().contains(QStringLiteral("below 2000 V: 29.5 V")))
        << window->alarmBanner()->text().toStdString();
    EXPECT_TRUE(window->displayAlarmed());
}

TEST_F(MainWindowAlarmTest, AStopActionStopsTheRunningRecording)
{
    openWithAlarms("alarm1=below 100V; stop\n");
    // High first so that no alarm is raised at the start; UpdateUI brings the reading into the
    // window before the start takes its first sample.
    receive(High);
    window->UpdateUI();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    receive(Low);
    EXPECT_FALSE(window->state().Record);
    // The raise and the stop it caused are the recording's events, the
    // stop its last.
    QStringList events;
    for (const RecordingEvent &event : window->store().events())
        events.append(event.KIND + QLatin1Char(' ') + event.TEXT);
    ASSERT_EQ(events.size(), 2) << events.join(QLatin1Char('\n')).toStdString();
    // Only the start is checked, because the text in brackets holds details of the raise.
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("raised below 100 V ("))) << events[0].toStdString();
    EXPECT_EQ(events[1], QStringLiteral("stopped below 100 V"));
}

TEST_F(MainWindowAlarmTest, AStartActionStartsTheRecording)
{
    openWithAlarms("alarm1=below 100V; start\n");
    receive(High);
    window->UpdateUI();
    ASSERT_FALSE(window->state().Record);
    receive(Low);
    EXPECT_TRUE(window->state().Record);
    // Before the start nothing recorded the raise; the start is noted.
    ASSERT_EQ(window->store().events().size(), 1u);
    EXPECT_EQ(window->store().events().front().KIND, QStringLiteral("started"));
}

TEST_F(MainWindowAlarmTest, AMalformedAlarmIsReportedOnceAndTheOthersWork)
{
    // Two faults: "belo" is not a condition word and "honk" is not an action. Both go into the one
    // message, which names the settings file, and only alarm2 is loaded.
    openWithAlarms("alarm1=belo 3V; beep\nalarm2=below 100V\nalarm3=above 5V; honk\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString &message = messages.shown.front();
    EXPECT_TRUE(message.contains(settingsPath)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("belo"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("honk"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("below 100V"))) << message.toStdString();
    ASSERT_EQ(window->alarmMonitor()->count(), 1);

    // Raising and clearing again brings no new message: malformed lines are reported only at the
    // start.
    receive(Low);
    receive(High);
    receive(Low);
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MainWindowAlarmTest, TheDialogSavesWhatWasEnteredAndAppliesItAtOnce)
{
    openWithAlarms("alarm1=overload; beep\n");
    modal.answer = [](QDialog &dialog) {
        auto &alarms = dynamic_cast<winAlarms &>(dialog);
        QTest::mouseClick(alarms.addButton(), Qt::LeftButton);
        alarms.conditionEdit()->setText(QStringLiteral("below 100V"));
        alarms.stopBox()->setChecked(true);
        alarms.programEdit()->setText(QStringLiteral("logger -t metrolog"));
        EXPECT_TRUE(alarms.problemLabel()->text().isEmpty()) << alarms.problemLabel()->text().toStdString();
        QTest::mouseClick(alarms.saveButton(), Qt::LeftButton);
    };
    window->Alarms_Action();
    // The alarm already there is kept as written; the new one comes back written out, with the
    // program as a "run" action after "stop".
    EXPECT_EQ(Settings::load(settingsPath).alarms,
              QStringList({QStringLiteral("overload; beep"),
                           QStringLiteral("below 100 V; stop; run logger -t metrolog")}));
    // Saving the alarms keeps the other sections of the file, the serial port among them.
    EXPECT_EQ(Settings::load(settingsPath).serialPort, meter.devicePath());
    // Applied at once: the new alarm raises without the window being opened again.
    receive(Low);
    EXPECT_TRUE(bannerShown());
}

TEST_F(MainWindowAlarmTest, TheDialogRefusesAConditionThatDoesNotReadWithTheReadersWords)
{
    openWithAlarms("alarm1=above 5V\n");
    modal.answer = [](QDialog &dialog) {
        auto &alarms = dynamic_cast<winAlarms &>(dialog);
        alarms.conditionEdit()->setText(QStringLiteral("belo 3V"));
        // The dialog shows the parser's own error text, and saving stays disabled, so the click
        // does not accept the dialog.
        EXPECT_EQ(alarms.problemLabel()->text(), AlarmCondition::parse(QStringLiteral("belo 3V")).error);
        EXPECT_FALSE(alarms.saveButton()->isEnabled());
        QTest::mouseClick(alarms.saveButton(), Qt::LeftButton);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    };
    window->Alarms_Action();
    // The dialog ran once and was refused, so the file keeps its one alarm as written.
    EXPECT_EQ(modal.runs, 1);
    EXPECT_EQ(Settings::load(settingsPath).alarms, QStringList({QStringLiteral("above 5V")}));
}

// An alarm left out at the start is listed, to be mended or removed.
TEST_F(MainWindowAlarmTest, TheDialogListsAnAlarmThatDoesNotReadToBeRemoved)
{
    openWithAlarms("alarm1=belo 3V; notify\nalarm2=below 100V; beep\n");
    modal.answer = [](QDialog &dialog) {
        auto &alarms = dynamic_cast<winAlarms &>(dialog);
        // The line that failed to read at the start is listed first, with its action box checked;
        // saving is only possible once it is removed.
        ASSERT_EQ(alarms.list()->count(), 2);
        alarms.list()->setCurrentRow(0);
        EXPECT_EQ(alarms.conditionEdit()->text(), QStringLiteral("belo 3V"));
        EXPECT_TRUE(alarms.notifyBox()->isChecked());
        EXPECT_FALSE(alarms.saveButton()->isEnabled());
        QTest::mouseClick(alarms.removeButton(), Qt::LeftButton);
        EXPECT_TRUE(alarms.saveButton()->isEnabled());
        QTest::mouseClick(alarms.saveButton(), Qt::LeftButton);
    };
    window->Alarms_Action();
    EXPECT_EQ(Settings::load(settingsPath).alarms, QStringList({QStringLiteral("below 100 V; beep")}));
}

TEST_F(MainWindowAlarmTest, TheDialogIsOnTheDisplaysAndTheChartsMenusAndOnCtrlL)
{
    openWithAlarms("");
    QAction *alarms = window->alarmsAction();
    EXPECT_EQ(alarms->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_TRUE(window->actions().contains(alarms));
    for (QWidget *area : {static_cast<QWidget *>(window->controls().GroupBox1),
                          static_cast<QWidget *>(window->controls().Figure1)}) {
        // With this policy a right-click shows the area's actions as its menu, so the alarms
        // action appears there.
        EXPECT_EQ(area->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_TRUE(area->actions().contains(alarms));
    }
    alarms->trigger();
    EXPECT_EQ(modal.runs, 1);
}

} // namespace
} // namespace metrolog
