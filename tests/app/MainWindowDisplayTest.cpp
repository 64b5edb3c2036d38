// The main window's meter display: live readings over a serial port and a
// USB HID cable, dashes without a reading, and the receive indicator.

#include "MainWindowFixture.h"

#include "app/BevelButton.h"
#include "app/winMain.h"
#include "display/Digit.h"
#include "meter/MeterLink.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

struct LiveCase {
    const char *name;
    QByteArray frame;
    std::vector<int> digits;
    std::vector<int> points;
    bool negative;
    bool piep;
    bool diode;
    const char *unit;
    const char *mode;
};

TEST_F(MainWindowFixture, ShowsLiveReadingsFromTheMeter)
{
    openOnMeter();
    const LiveCase cases[] = {
        {"12345 at 0.1 V", meterFrameBytes(countDigits(12345), 4, 1, 0, 1), {1, 2, 3, 4, 5}, {4}, false, false, false, "V=", "AUTO"},
        {"overload", meterFrameBytes(OverloadDigits, 5, 4, 0, 1), {10, 10, 0, 12, 10}, {1}, false, false, false, "M\u2126", "AUTO"},
        {"continuity", meterFrameBytes(countDigits(123), 0, 10, 0, 1), {0, 0, 1, 2, 3}, {3}, false, true, false, "\u2126", "AUTO"},
        {"diode", meterFrameBytes(countDigits(5120), 0, 11, 0, 2), {0, 5, 1, 2, 0}, {1}, false, false, true, "V", "MAN"},
        {"negative, manual range", meterFrameBytes(countDigits(4321), 2, 1, 0, 6), {0, 4, 3, 2, 1}, {2}, true, false, false, "V=", "MAN"},
    };
    const MainWindowControls &ui = window->controls();
    for (const LiveCase &c : cases) {
        SCOPED_TRACE(c.name);
        receive(c.frame);
        window->UpdateUI();
        EXPECT_EQ(digitsLeftToRight(), c.digits);
        EXPECT_EQ(visiblePoints(), c.points);
        EXPECT_EQ(ui.cvsNEG->isVisibleTo(ui.GroupBox1), c.negative);
        EXPECT_EQ(ui.cvsPiep->isVisibleTo(ui.GroupBox1), c.piep);
        EXPECT_EQ(ui.cvsDiode->isVisibleTo(ui.GroupBox1), c.diode);
        EXPECT_EQ(ui.labUNIT->text(), QString::fromUtf8(c.unit));
        EXPECT_EQ(ui.labAUTO->text(), QString::fromUtf8(c.mode));
        EXPECT_EQ(ui.labPage->text(), QStringLiteral("1 of 1"));
    }
}

// A meter on a USB HID cable: the stored cable opens at start, its reports
// reach the display, and when the cable is pulled and comes back at another
// hidraw node the display is live again by itself.
TEST_F(MainWindowFixture, ShowsLiveReadingsThroughAUsbHidCableAcrossAReplug)
{
    hid->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    writeFile(settingsPath, "[Serial]\nSerialPort = hid:1a86:e008\n");
    makeWindow();
    window->Event_Open();
    ASSERT_TRUE(window->link().Connected());
    EXPECT_TRUE(messages.shown.empty());

    // Reports that arrive before the cable is configured are dropped as
    // stale.
    const auto sendFrame = [&](const QString &path, const QByteArray &frame) {
        ASSERT_TRUE(waitUntil([&] { return hid->waitingReads() > 0; }, 2s));
        for (const QByteArray &report : ch9325Reports(frame))
            hid->send(path, report);
    };
    sendFrame(QStringLiteral("/dev/hidraw3"), meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    ASSERT_TRUE(waitUntil(
        [&] {
            window->UpdateUI();
            return digitsLeftToRight() == std::vector<int>{1, 2, 3, 4, 5};
        },
        2s));
    const MainWindowControls &ui = window->controls();
    EXPECT_EQ(visiblePoints(), std::vector<int>{4});
    EXPECT_EQ(ui.labUNIT->text(), QStringLiteral("V="));
    EXPECT_EQ(ui.labAUTO->text(), QStringLiteral("AUTO"));

    hid->unplug(QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(waitUntil([&] { return window->link().reconnecting(); }, 2s));
    hid->plug(QStringLiteral("/dev/hidraw4"), 0x1a86, 0xe008);
    ASSERT_TRUE(waitUntil([&] { return window->link().serial().isOpen(); }, 5s));
    sendFrame(QStringLiteral("/dev/hidraw4"), meterFrameBytes(countDigits(4321), 2, 1, 0, 6));
    ASSERT_TRUE(waitUntil(
        [&] {
            window->UpdateUI();
            return digitsLeftToRight() == std::vector<int>{0, 4, 3, 2, 1};
        },
        2s));
    EXPECT_TRUE(ui.cvsNEG->isVisibleTo(ui.GroupBox1));
    EXPECT_EQ(ui.labAUTO->text(), QStringLiteral("MAN"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowFixture, ShowsDashesOnceTheMeterStopsSending)
{
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    meter.close();
    ASSERT_TRUE(waitUntil([&] { return window->link().TimeOut(); }, 2s));
    window->UpdateUI();

    const MainWindowControls &ui = window->controls();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
    EXPECT_TRUE(visiblePoints().empty());
    EXPECT_EQ(ui.labUNIT->text(), QString());
    EXPECT_EQ(ui.labAUTO->text(), QString());
    EXPECT_TRUE(window->link().Connected());
}

// Between the port's opening and the meter's first frame there is no
// reading: the display shows dashes, and a recording started then takes its
// first sample from the first frame, never a zero reading of no unit.
TEST_F(MainWindowFixture, NothingIsShownOrRecordedBeforeTheFirstFrameAfterTheOpen)
{
    openOnMeter();
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    EXPECT_EQ(window->GetRecordCount(), 0);

    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{1, 2, 3, 4, 5}));
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();
    EXPECT_EQ(window->GetRecordCount(), 1);
}

TEST_F(MainWindowFixture, ReceiveIndicatorIsBlackWhileAFrameIsUnderWay)
{
    openOnMeter();
    const QByteArray frame = meterFrameBytes(countDigits(1), 1, 1, 0, 1);
    ASSERT_TRUE(meter.send(frame.left(5)));
    ASSERT_TRUE(waitUntil([&] { return !window->link().ReceiveBuffer().isEmpty(); }, 2s));
    window->Timer2_Link_Action();
    EXPECT_EQ(window->controls().bvlConnect->captionColor(), QColor(Qt::black));
    ASSERT_TRUE(meter.send(frame.mid(5)));
    ASSERT_TRUE(waitUntil([&] { return window->link().ReceiveBuffer().isEmpty(); }, 2s));
    window->Timer2_Link_Action();
    EXPECT_EQ(window->controls().bvlConnect->captionColor(), QColor(Qt::white));
}

// The black "°°°" must stand out wherever it is painted: the picture under
// it has to leave the button face bare there, or the black state merges
// with a black part of the picture.
TEST_F(MainWindowFixture, ReceiveIndicatorStandsOnTheBareButtonFace)
{
    makeWindow();
    BevelButton *button = window->controls().bvlConnect;
    ASSERT_FALSE(button->icon().isNull());
    button->setCaptionColor(Qt::black);
    const QImage black = button->grab().toImage();
    button->setCaptionColor(Qt::white);
    const QImage white = button->grab().toImage();
    button->setCaption(QString());
    const QImage bare = button->grab().toImage();
    button->setCaption(QStringLiteral("°°°"));

    // Caption pixels are those the two colours paint far apart.
    int captionPixels = 0;
    std::vector<QPoint> darkBelow;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (qGray(white.pixel(x, y)) - qGray(black.pixel(x, y)) < 96)
                continue;
            ++captionPixels;
            if (qGray(bare.pixel(x, y)) < 160)
                darkBelow.emplace_back(x, y);
        }
    }
    EXPECT_GT(captionPixels, 6);
    EXPECT_TRUE(darkBelow.empty()) << darkBelow.size() << " caption pixels on a dark ground, first at "
                                   << darkBelow.front().x() << "," << darkBelow.front().y();
}

} // namespace
} // namespace metrolog
