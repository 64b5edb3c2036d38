#pragma once

#include "recording/AlarmCondition.h"

#include <QString>

#include <optional>

namespace metrolog {

// One alarm of the window as the settings file keeps it: the condition,
// then its actions, separated by ";":
//
//   below 3V for 5s; beep; notify; stop
//   overload; beep repeating; run notify-send "meter overload"
//
// Actions, each at most once and in any order:
//   beep            one beep when raised
//   beep repeating  a beep every second while raised
//   notify          a desktop notification
//   start | stop    starts or stops the recording, as its buttons do
//   run COMMAND     runs a program (AlarmProgramRunner); last, as the rest
//                   of the text is its command, ";" and all
class AlarmSetup
{
public:
    enum class Beep { None, Once, Repeating };
    enum class RecordingAction { None, Start, Stop };

    struct Parsed;

    static Parsed parse(const QString &text);

    // The form parse() reads back to the same alarm, the condition in its
    // canonical form: "below 3 V for 5 s; beep; stop".
    QString text() const;

    AlarmCondition condition;
    Beep beep = Beep::None;
    bool notify = false;
    RecordingAction recording = RecordingAction::None;
    // Empty: no program.
    QString program;
};

// An alarm, or the message that says what could not be read.
struct AlarmSetup::Parsed
{
    std::optional<AlarmSetup> setup;
    QString error;
};

} // namespace metrolog
