#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace metrolog {

// Runs the user's program at an alarm: the command is split into the
// program and its arguments like shell words (splitShellWords: quotes and
// backslashes as in sh) and run without a shell, so nothing in it is
// expanded and a reading can never become a command. The
// program learns what happened from its environment:
//
//   METROLOG_ALARM  the condition ("below 3 V")
//   METROLOG_VALUE  the reading's number ("2.95", "OL"), empty for "silent"
//   METROLOG_UNIT   its unit ("V"), empty where it has none
//   METROLOG_TIME   when, local time, "2026-12-16T13:04:05"
//
// Its standard output is dropped (it could fall into samples streamed on
// ours); its standard error is ours. The caller never waits: each run goes on beside the recording, and one
// still running after `limit` is killed. A program that cannot be started
// is said once (failed()), however many alarms follow.
class AlarmProgramRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultLimit{60000};

    explicit AlarmProgramRunner(const QString &command, std::chrono::milliseconds limit = DefaultLimit,
                                QObject *parent = nullptr);
    ~AlarmProgramRunner() override;

    // Why the command cannot be a program (empty, an unclosed quote, a
    // trailing backslash), or
    // an empty text.
    static QString commandProblem(const QString &command);

    // `readingText` as AlarmCondition::readingText() gives it ("2.95 V",
    // "OL"), empty when no reading did it.
    void run(const QString &condition, const QString &readingText, const QDateTime &time);

    // Runs still going.
    int running() const;
    // Gives the runs still going up to `grace` in all to end, then kills
    // them: the owner's last word before it exits.
    void finish(std::chrono::milliseconds grace);

signals:
    // "cannot run PROGRAM: why", once.
    void failed(const QString &message);

private:
    QString mProgram;
    QStringList mArguments;
    std::chrono::milliseconds mLimit;
    bool mFailureSaid = false;
};

} // namespace metrolog
