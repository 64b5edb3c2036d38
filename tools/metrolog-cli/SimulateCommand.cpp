#include "CommandLine.h"
#include "Commands.h"
#include "MeterScenario.h"
#include "PtyMeterSimulator.h"
#include "StopSignal.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace metrolog {

namespace {

using Clock = std::chrono::steady_clock;

// How long the simulator waits at the end for the reader to take what it
// sent, so that a short run's last frames are not lost with the device.
constexpr std::chrono::milliseconds DrainTimeout{2000};

// Sleeps until the deadline, waking early when a stop is asked for.
void sleepUntil(Clock::time_point deadline)
{
    while (!stopRequested()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(std::min<long long>(left.count(), 50)));
    }
}

// Points the symbolic link at the device; an existing symbolic link (left by
// an earlier run) is replaced, anything else at that path is kept.
bool makeLink(const QString &target, const QString &linkPath, QString *error)
{
    const QFileInfo existing(linkPath);
    if (existing.isSymLink()) {
        QFile::remove(linkPath);
    } else if (existing.exists()) {
        *error = QStringLiteral("cannot make the link %1: a file of that name exists").arg(linkPath);
        return false;
    }
    if (!QFile::link(target, linkPath)) {
        *error = QStringLiteral("cannot make the link %1").arg(linkPath);
        return false;
    }
    return true;
}

} // namespace

int runSimulate(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("link"), QStringLiteral("scenario"), QStringLiteral("replay"),
                                 QStringLiteral("interval-ms"), QStringLiteral("count")});
    const auto interval = line.number(QStringLiteral("interval-ms"), 800, 1);
    const auto count = line.number(QStringLiteral("count"), 0, 1);
    if (!line.isValid())
        return reportError(line.error(), 2);
    if (!line.operands().isEmpty())
        return reportError(QStringLiteral("unexpected argument \"%1\"").arg(line.operands().first()), 2);

    const QString scenarioName = line.option(QStringLiteral("scenario")).value_or(QStringLiteral("dc"));
    std::unique_ptr<MeterScenario> scenario = MeterScenario::create(scenarioName);
    if (!scenario) {
        return reportError(QStringLiteral("unknown scenario \"%1\" (%2)")
                               .arg(scenarioName, MeterScenario::names().join(QStringLiteral(", "))),
                           2);
    }

    QByteArray replay;
    const std::optional<QString> replayPath = line.option(QStringLiteral("replay"));
    if (replayPath) {
        QFile file(*replayPath);
        if (!file.open(QIODevice::ReadOnly))
            return reportError(QStringLiteral("cannot read %1: %2").arg(*replayPath, file.errorString()));
        replay = file.readAll();
    }

    PtyMeterSimulator meter;
    if (!meter.open())
        return reportError(meter.errorText());
    const std::optional<QString> linkPath = line.option(QStringLiteral("link"));
    QString error;
    if (linkPath && !makeLink(meter.devicePath(), *linkPath, &error))
        return reportError(error);

    installStopSignalHandlers();
    // Scripts wait for this line to find the device.
    std::fputs((meter.devicePath() + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);

    if (replayPath) {
        meter.sendPaced(replay, stopRequested);
    } else {
        for (long long sent = 0; !stopRequested() && (*count == 0 || sent < *count); ++sent) {
            const auto start = Clock::now();
            meter.sendPaced(scenario->next(), stopRequested);
            if (*count == 0 || sent + 1 < *count)
                sleepUntil(start + std::chrono::milliseconds(*interval));
        }
    }
    if (!stopRequested())
        meter.waitUntilRead(DrainTimeout, stopRequested);

    meter.close();
    if (linkPath)
        QFile::remove(*linkPath);
    return 0;
}

} // namespace metrolog
