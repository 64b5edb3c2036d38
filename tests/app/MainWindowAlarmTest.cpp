#include "MainWindowFixture.h"

#include "app/AlarmBanner.h"
#include "recording/AlarmMonitor.h"

#include <QPushButton>
#include <QTest>

namespace metrolog {
namespace {

// 29.5 V= and 1234.5 V= on the same range.
const QByteArray Low = meterFrameBytes(countDigits(295), 4, 1, 0, 1);
const QByteArray High = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);

class MainWindowAlarmTest : public MainWindowFixture {
protected:
    // Opens the window on the simulated meter with `alarms` as the file's
    // [Alarms] section.
    void openWithAlarms(const QByteArray &alarms)
    {
        ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
        ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
        writeFile(settingsPath, "[Serial]\nSerialPort = " + meter.devicePath().toUtf8() + "\n[Alarms]\n" + alarms);
        makeWindow();
        window->Event_Open();
        ASSERT_TRUE(window->link().Connected());
    }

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
    EXPECT_TRUE(window->alarmBanner()->text().startsWith(QStringLiteral("Alarm: below 100 V: 29.5 V at ")))
        << window->alarmBanner()->text().toStdString();
    EXPECT_TRUE(window->displayAlarmed());
    EXPECT_TRUE(window->controls().GroupBox1->toolTip().contains(QStringLiteral("below 100 V")));

    // Put away, the alarm stays marked on the display while it is raised.
    QTest::mouseClick(window->alarmBanner()->acknowledgeButton(), Qt::LeftButton);
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(window->displayAlarmed());

    receive(High);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(window->displayAlarmed());
    EXPECT_TRUE(window->controls().GroupBox1->toolTip().isEmpty());
}

TEST_F(MainWindowAlarmTest, EscapeHidesTheBanner)
{
    openWithAlarms("alarm1=below 100V\n");
    receive(Low);
    ASSERT_TRUE(bannerShown());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(bannerShown());
    EXPECT_TRUE(window->displayAlarmed());
}

// With two alarms raised, the clearing of one leaves the other shown.
TEST_F(MainWindowAlarmTest, TheBannerStaysWhileAnotherAlarmIsRaised)
{
    openWithAlarms("alarm1=below 2000V\nalarm2=below 100V\n");
    receive(Low);
    ASSERT_TRUE(window->alarmBanner()->text().contains(QStringLiteral("below 100 V")));
    receive(High);
    ASSERT_TRUE(bannerShown());
    EXPECT_TRUE(window->alarmBanner()->text().contains(QStringLiteral("below 2000 V: 29.5 V")))
        << window->alarmBanner()->text().toStdString();
    EXPECT_TRUE(window->displayAlarmed());
}

TEST_F(MainWindowAlarmTest, AStopActionStopsTheRunningRecording)
{
    openWithAlarms("alarm1=below 100V; stop\n");
    receive(High);
    window->UpdateUI();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    receive(Low);
    EXPECT_FALSE(window->state().Record);
}

TEST_F(MainWindowAlarmTest, AStartActionStartsTheRecording)
{
    openWithAlarms("alarm1=below 100V; start\n");
    receive(High);
    window->UpdateUI();
    ASSERT_FALSE(window->state().Record);
    receive(Low);
    EXPECT_TRUE(window->state().Record);
}

TEST_F(MainWindowAlarmTest, AMalformedAlarmIsReportedOnceAndTheOthersWork)
{
    openWithAlarms("alarm1=belo 3V; beep\nalarm2=below 100V\nalarm3=above 5V; honk\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString &message = messages.shown.front();
    EXPECT_TRUE(message.contains(settingsPath)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("belo"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("honk"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("below 100V"))) << message.toStdString();
    ASSERT_EQ(window->alarmMonitor()->count(), 1);

    receive(Low);
    receive(High);
    receive(Low);
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(messages.shown.size(), 1u);
}

} // namespace
} // namespace metrolog
