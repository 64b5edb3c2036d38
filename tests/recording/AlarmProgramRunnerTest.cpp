#include "EventLoopWait.h"

#include "recording/AlarmProgramRunner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A script that writes its arguments and the alarm's environment to a file.
QString writeScript(const QTemporaryDir &dir, const QString &body)
{
    const QString path = dir.filePath(QStringLiteral("on alarm.sh"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Double quotes group words; nothing is run by a shell, so "$HOME" and ";"
// arrive as they were written.
TEST(AlarmProgramRunner, RunsTheProgramWithItsArgumentsAndTheAlarmInItsEnvironment)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString script = writeScript(dir, QStringLiteral("printf '%s|' \"$@\" > \"$1\"\n"
                                                           "echo \"$METROLOG_ALARM|$METROLOG_VALUE|$METROLOG_UNIT|"
                                                           "$METROLOG_TIME\" >> \"$1\""));
    AlarmProgramRunner runner(QStringLiteral("\"%1\" \"%2\" 'a b' \\$HOME \";\"").arg(script, out));
    int failures = 0;
    QObject::connect(&runner, &AlarmProgramRunner::failed, [&] { ++failures; });
    QElapsedTimer caller;
    caller.start();
    runner.run(QStringLiteral("below 3 V"), QStringLiteral("2.95 V"),
               QDateTime(QDate(2026, 12, 16), QTime(13, 4, 5)));
    EXPECT_LT(caller.elapsed(), 1000) << "the caller waits for no program";
    ASSERT_TRUE(waitUntil([&] { return runner.running() == 0 && readAll(out).contains('\n'); }, 10s));
    EXPECT_EQ(readAll(out), out + QStringLiteral("|'a|b'|\\$HOME|;|below 3 V|2.95|V|2026-12-16T13:04:05\n"));
    EXPECT_EQ(failures, 0);
}

TEST(AlarmProgramRunner, AProgramThatCannotStartIsSaidOnce)
{
    QTemporaryDir dir;
    AlarmProgramRunner runner(dir.filePath(QStringLiteral("no-such-program")) + QStringLiteral(" --now"));
    QStringList failures;
    QObject::connect(&runner, &AlarmProgramRunner::failed, [&](const QString &why) { failures.append(why); });
    for (int i = 0; i < 3; ++i)
        runner.run(QStringLiteral("overload"), QStringLiteral("OL"), QDateTime::currentDateTime());
    spinFor(300ms);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().startsWith(QStringLiteral("cannot run ") + dir.filePath(QStringLiteral("no-such-program"))))
        << failures.front().toStdString();
    EXPECT_EQ(runner.running(), 0);
}

TEST(AlarmProgramRunner, AProgramThatHangsIsKilledAtTheLimit)
{
    QTemporaryDir dir;
    const QString script = writeScript(dir, QStringLiteral("exec sleep 30"));
    AlarmProgramRunner runner(QStringLiteral("\"%1\"").arg(script), 300ms);
    runner.run(QStringLiteral("silent 5 s"), QString(), QDateTime::currentDateTime());
    ASSERT_TRUE(waitUntil([&] { return runner.running() == 1; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return runner.running() == 0; }, 10s));
}

TEST(AlarmProgramRunner, CommandsThatNameNoProgramAreRefused)
{
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("  ")).isEmpty());
    EXPECT_FALSE(AlarmProgramRunner::commandProblem(QStringLiteral("notify \"low")).isEmpty());
    EXPECT_TRUE(AlarmProgramRunner::commandProblem(QStringLiteral("notify \"low battery\"")).isEmpty());
}

} // namespace
} // namespace metrolog
