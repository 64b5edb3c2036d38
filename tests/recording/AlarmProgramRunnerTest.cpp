/*
 * Runs AlarmProgramRunner against small shell scripts written into a temporary directory. The
 * tests check how a command line is split into arguments, what environment the program gets, that
 * run() does not wait, that a start failure is reported once, that a hanging program is killed,
 * and which commands commandProblem() refuses. Each script writes what it received into a file,
 * and the tests poll for that file from the event loop.
 */
#include "EventLoopWait.h"
#include "FileContents.h"

#include "recording/AlarmProgramRunner.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;


// A script that writes its arguments and the alarm's environment to a file.
QString writeScript(const QTemporaryDir &dir, const QString &body)
{
    // The space in the name checks that a quoted program path stays one argument.
    const QString path = dir.filePath(QStringLiteral("on alarm.sh"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    script.close();
    // Without the owner's execute bit, the script could not be started as a program.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Quotes and backslashes group words as in sh; nothing is run by a shell,
// so "$HOME" and ";"
// arrive as they were written.
TEST(AlarmProgramRunner, RunsTheProgramWithItsArgumentsAndTheAlarmInItsEnvironment)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // The program waits for a gate file, so it is surely still running when
    // run() has returned.
    const QString script = writeScript(dir, QStringLiteral("while [ ! -e \"$1.go\" ]; do sleep 0.02; done\n"
                                                           "printf '%s|' \"$@\" > \"$1\"\n"
                                                           "echo \"$METROLOG_ALARM|$METROLOG_VALUE|$METROLOG_UNIT|"
                                                           "$METROLOG_TIME\" >> \"$1\""));
    // The script receives out, "a b", "$HOME", ";" and "it's" as five separate arguments.
    AlarmProgramRunner runner(QStringLiteral("\"%1\" \"%2\" 'a b' \\$HOME \";\" \"it's\"").arg(script, out));
    int failures = 0;
    QObject::connect(&runner, &AlarmProgramRunner::failed, [&] { ++failures; });
    runner.run(QStringLiteral("below 3 V"), QStringLiteral("2.95 V"),
               QDateTime(QDate(2026, 12, 16), QTime(13, 4, 5)));
    // run() has returned while the program still waits for its gate file.
    EXPECT_EQ(runner.running(), 1) << "the caller waits for no program";
    writeFile(out + QStringLiteral(".go"), QByteArray());
    // The test waits for both the process's end and the second line of output, so the file is read
    // complete.
    ASSERT_TRUE(waitUntil([&] { return runner.running() == 0 && readFile(out).contains('\n'); }, 10s));
    // "2.95 V" arrives split into METROLOG_VALUE 2.95 and METROLOG_UNIT V, and the time arrives in
    // ISO form without a zone.
    EXPECT_EQ(readFile(out), out + QStringLiteral("|a b|$HOME|;|it's|below 3 V|2.95|V|2026-12-16T13:04:05\n"));
    EXPECT_EQ(failures, 0);
}

// The broker's password is the recorder's alone: a program started on an
// alarm might log or pass on its environment.
TEST(AlarmProgramRunner, TheProgramDoesNotInheritTheBrokersPassword)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // ${VAR-none} prints none only when the variable is unset, so an empty variable would not
    // pass.
    const QString script = writeScript(dir, QStringLiteral("echo \"${METROLOG_MQTT_PASSWORD-none}\" > \"$1\""));
    const QByteArray before = qgetenv("METROLOG_MQTT_PASSWORD");
    const bool had = qEnvironmentVariableIsSet("METROLOG_MQTT_PASSWORD");
    qputenv("METROLOG_MQTT_PASSWORD", "Pa55-Secret-Word");
    AlarmProgramRunner runner(QStringLiteral("\"%1\" \"%2\"").arg(script, out));
    runner.run(QStringLiteral("below 3 V"), QStringLiteral("2.95 V"),
               QDateTime(QDate(2026, 12, 16), QTime(13, 4, 5)));
    // The variable is set across construction and run(), then put back as it was so that later
    // tests see an unchanged environment.
    if (had)
        qputenv("METROLOG_MQTT_PASSWORD", before);
    else
        qunsetenv("METROLOG_MQTT_PASSWORD");
    ASSERT_TRUE(waitUntil([&] { return runner.running() == 0 && readFile(out).contains('\n'); }, 10s));
    EXPECT_EQ(readFile(out), QStringLiteral("none\n"));
}

TEST(AlarmProgramRunner, AProgramThatCannotStartIsSaidOnce)
{
    QTemporaryDir dir;
    AlarmProgramRunner runner(dir.filePath(QStringLiteral("no-such-program")) + QStringLiteral(" --now"));
    QStringList failures;
    QObject::connect(&runner, &AlarmProgramRunner::failed, [&](const QString &why) { failures.append(why); });
    // Three alarms on the same command that cannot start must give a single failed signal.
    for (int i = 0; i < 3; ++i)
        runner.run(QStringLiteral("overload"), QStringLiteral("OL"), QDateTime::currentDateTime());
    // Lets the event loop deliver any failure signals before they are counted.
    spinFor(300ms);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().startsWith(QStringLiteral("cannot run ") + dir.filePath(QStringLiteral("no-such-program"))))
        << failures.front().toStdString();
    EXPECT_EQ(runner.running(), 0);
}

TEST(AlarmProgramRunner, AProgramThatHangsIsKilledAtTheLimit)
{
    QTemporaryDir dir;
    // exec replaces the shell with sleep, so the killed process is the one that sleeps.
    const QString script = writeScript(dir, QStringLiteral("exec sleep 30"));
    // The second argument is the time limit, 300 ms, far below the 30 s sleep.
    AlarmProgramRunner runner(QStringLiteral("\"%1\"").arg(script), 300ms);
    runner.run(QStringLiteral("silent 5 s"), QString(), QDateTime::currentDateTime());
    ASSERT_TRUE(waitUntil([&] { return runner.running() == 1; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return runner.running() == 0; }, 10s));
}

TEST(AlarmProgramRunner, CommandsThatNameNoProgramAreRefused)
{
    // Each of these returns a problem: a blank command, an unclosed double or single quote, a
    // trailing backslash, and an empty program name.
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("  ")).isEmpty());
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("notify \"low")).isEmpty());
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("notify 'low")).isEmpty());
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("notify low\\")).isEmpty());
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("'' low")).isEmpty());
    EXPECT_TRUE(AlarmProgramRunner::commandProblem(QStringLiteral("notify \"low battery\"")).isEmpty());
    EXPECT_TRUE(AlarmProgramRunner::commandProblem(QStringLiteral("notify 'low battery'")).isEmpty());
}

} // namespace
} // namespace metrolog
