#pragma once

#include "AppFakes.h"
#include "EventLoopWait.h"
#include "FakeHidBackend.h"
#include "FileContents.h"
#include "simulator/MeterFrameBytes.h"
#include "simulator/PtyMeterSimulator.h"

#include "app/winMain.h"
#include "display/Canvas.h"
#include "display/CountLabel.h"
#include "display/Digit.h"
#include "display/SegmentTable.h"
#include "meter/AnyPortControl.h"
#include "meter/CombinedPortList.h"
#include "meter/HidPortList.h"
#include "meter/MeterLink.h"

#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace metrolog {

// The display code a digit shows, read back from its visible segments.
inline int shownCode(const Digit *digit)
{
    SegmentSet lit;
    for (int i = 0; i < 7; ++i)
        lit[static_cast<std::size_t>(i)] = digit->segmentVisible(i);
    for (int code = 0; code <= 13; ++code) {
        if (litSegments(code) == lit)
            return code;
    }
    return -1;
}

// A main window wired to fakes, with the settings file in a scratch folder
// and a short frame time-out.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settingsPath = dir.filePath(QStringLiteral("Metrolog.ini"));
        journalFolder = dir.filePath(QStringLiteral("recordings"));
    }

    void makeWindow()
    {
        MainWindowServices services;
        // Serial ports and USB HID cables, as the program has them.
        services.serial = std::make_unique<AnyPortControl>(hid);
        services.portList = [this] {
            std::vector<std::unique_ptr<PortList>> parts;
            parts.push_back(std::make_unique<FixedPortList>(ports));
            parts.push_back(std::make_unique<HidPortList>(*hid));
            return std::make_unique<CombinedPortList>(std::move(parts));
        };
        services.messages = &messages;
        services.modal = &modal;
        services.saveDialog = &saveDialog;
        services.progress = &progress;
        services.clock = windowClock ? windowClock : &clock;
        services.settingsPath = settingsPath;
        services.journalFolder = journalFolder;
        services.quit = [this] { ++quits; };
        services.timeOutPeriod = timeOutPeriod;
        window = std::make_unique<winMain>(std::move(services));
    }

    // Opens the window on the simulated meter, stored in the settings file.
    void openOnMeter()
    {
        ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
        ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
        writeFile(settingsPath, "[Serial]\nSerialPort = " + meter.devicePath().toUtf8() + "\n");
        makeWindow();
        window->Event_Open();
        ASSERT_TRUE(window->link().Connected());
    }

    // Sends one frame and waits until the link holds it.
    void receive(const QByteArray &frame)
    {
        ASSERT_TRUE(meter.send(frame));
        ASSERT_TRUE(waitUntil(
            [&] {
                const MeterFrame &data = window->link().Data();
                for (int i = 0; i < 11; ++i) {
                    if (data[static_cast<std::size_t>(i)] != (frame.at(i) & 15))
                        return false;
                }
                return true;
            },
            std::chrono::seconds(2)));
    }

    // Digits from left to right (Digit5 ... Digit1).
    std::vector<int> digitsLeftToRight() const
    {
        const MainWindowControls &ui = window->controls();
        return {shownCode(ui.Digit5), shownCode(ui.Digit4), shownCode(ui.Digit3),
                shownCode(ui.Digit2), shownCode(ui.Digit1)};
    }

    // Point canvases visible, by number (1 before the thousands ... 4).
    std::vector<int> visiblePoints() const
    {
        const MainWindowControls &ui = window->controls();
        std::vector<int> shown;
        const Canvas *points[] = {ui.cvsPOINT1, ui.cvsPOINT2, ui.cvsPOINT3, ui.cvsPOINT4};
        for (int i = 0; i < 4; ++i) {
            if (points[i]->isVisibleTo(ui.GroupBox1))
                shown.push_back(i + 1);
        }
        return shown;
    }

    QTemporaryDir dir;
    QString settingsPath;
    QString journalFolder;
    std::vector<SerialPortEntry> ports;
    // The USB HID cables plugged in.
    std::shared_ptr<FakeHidBackend> hid = std::make_shared<FakeHidBackend>();
    RecordingMessages messages;
    ScriptedModal modal;
    AnsweringSaveDialog saveDialog;
    ScriptedProgress progress;
    ManualClock clock;
    // Replaces the manual clock where a test needs the time to pass.
    const Clock *windowClock = nullptr;
    int quits = 0;
    // Short, so that tests need not wait long for dashes.
    std::chrono::milliseconds timeOutPeriod{300};
    PtyMeterSimulator meter;
    std::unique_ptr<winMain> window;
};

} // namespace metrolog
