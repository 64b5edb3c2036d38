#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace metrolog {

class Clock;
class MessageReporter;
class ModalRunner;
class PortList;
class ProgressDialog;
class SaveFileDialog;
class SerialControl;

// The platform the main window works with. Production fills it with a
// control for serial ports and USB HID cables, Qt's dialogs and the clock
// (see main.cpp); tests put fakes in.
struct MainWindowServices {
    std::unique_ptr<SerialControl> serial;
    // Gives a fresh list of the system's ports each time it is asked, so the
    // port dialog sees adapters plugged in since the program started.
    std::function<std::unique_ptr<PortList>()> portList;
    MessageReporter *messages = nullptr;
    ModalRunner *modal = nullptr;
    SaveFileDialog *saveDialog = nullptr;
    // Shows the opening of a recording and an export while they go on;
    // without one they run unseen.
    ProgressDialog *progress = nullptr;
    const Clock *clock = nullptr;
    // Full path of "Metrolog.ini" (Settings::defaultPath()).
    QString settingsPath;
    // Folder of the recording journals; empty keeps recordings in memory
    // only.
    QString journalFolder;
    // Ends the program; called when the window closes.
    std::function<void()> quit;
    std::chrono::milliseconds timeOutPeriod{1500};
};

} // namespace metrolog
