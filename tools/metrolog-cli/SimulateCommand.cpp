#include "CommandLine.h"
#include "Commands.h"
#include "StopSignal.h"
#include "simulator/MeterScenario.h"
#include "simulator/PtyMeterSimulator.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

const char SimulateUsage[] =
    "metrolog-cli simulate [--link PATH] [--scenario dc|walk|overload|noisy|discharge]\n"
    "                             [--replay FILE] [--interval-ms N] [--count N]\n";
const char SimulateHelp[] =
    "Opens a pseudo-terminal and sends meter frames on it at the meter's 2400 baud; the\n"
    "first line on standard output is its device path.\n"
    "\n"
    "  --link PATH         also make a symbolic link to the device at PATH, which must\n"
    "                      not exist yet; removed at the end (default: no link)\n"
    "  --scenario NAME     what to send (default dc): dc a DC voltage around 1.5 V,\n"
    "                      walk every function and range, overload resistance in\n"
    "                      overload, noisy dc with garbage between the frames,\n"
    "                      discharge a battery falling from 4.20 V to 2.80 V over\n"
    "                      150 frames (two minutes at 800 ms), then staying there\n"
    "  --replay FILE       send the bytes of FILE (at most 1 MiB) frame by frame instead\n"
    "                      of a scenario (default: none)\n"
    "  --interval-ms N     milliseconds from one frame to the next (default 800)\n"
    "  --count N           stop after N frames (default: run until stopped)\n"
    "\n"
    "Exit status: 0 all frames sent, 1 failure, 2 bad usage, 130 or 143 stopped by\n"
    "SIGINT or SIGTERM before the end.\n";

namespace {

using Clock = std::chrono::steady_clock;

// How long the simulator waits at the end for the reader to take what it
// sent, so that a short run's last frames are not lost with the device.
constexpr std::chrono::milliseconds DrainTimeout{2000};

// The longest pause between frames: a day, far inside what the clock's
// nanosecond arithmetic holds.
constexpr long long MaxIntervalMs = 24LL * 60 * 60 * 1000;

// The largest file --replay takes: about a day of frames at the meter's pace.
constexpr qint64 MaxReplayBytes = 1024 * 1024;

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

// The bytes of a file to replay. Only a regular file: a device or a pipe
// may never end (/dev/zero), and a bigger file than a replay needs is a
// mistake rather than a recording.
std::optional<QByteArray> readReplay(const QString &path, QString *error)
{
    // Not blocking, so that a pipe given by mistake cannot stall the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!S_ISREG(info.st_mode)) {
        *error = QStringLiteral("cannot replay %1: not a regular file").arg(path);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(MaxReplayBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > MaxReplayBytes) {
        *error = QStringLiteral("cannot replay %1: larger than %2 bytes").arg(path).arg(MaxReplayBytes);
        return std::nullopt;
    }
    return bytes;
}

// The replayed bytes as frames: each piece ends with a line feed (seen on
// the low seven bits, as the program cuts frames); what follows the last
// line feed is the last piece.
std::vector<QByteArray> replayFrames(const QByteArray &bytes)
{
    std::vector<QByteArray> frames;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if ((bytes.at(i) & 0x7f) == '\n') {
            frames.push_back(bytes.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < bytes.size())
        frames.push_back(bytes.mid(start));
    return frames;
}

// Makes the symbolic link to the device. Whatever is at that path already,
// even a link left by an earlier run, belongs to someone else and stays.
bool makeLink(const QString &target, const QString &linkPath, QString *error)
{
    const QFileInfo existing(linkPath);
    if (existing.isSymLink() || existing.exists()) {
        *error = QStringLiteral("cannot make the link %1: something of that name exists").arg(linkPath);
        return false;
    }
    if (!QFile::link(target, linkPath)) {
        *error = QStringLiteral("cannot make the link %1").arg(linkPath);
        return false;
    }
    return true;
}

// Removes the link if it is still the one made for this device; anything
// put in its place meanwhile stays.
void removeLink(const QString &target, const QString &linkPath)
{
    char pointsTo[PATH_MAX];
    const ssize_t n = readlink(QFile::encodeName(linkPath).constData(), pointsTo, sizeof pointsTo);
    if (n > 0 && QFile::decodeName(QByteArray(pointsTo, n)) == target)
        QFile::remove(linkPath);
}

} // namespace

int runSimulate(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("link"), QStringLiteral("scenario"), QStringLiteral("replay"),
                                 QStringLiteral("interval-ms"), QStringLiteral("count")});
    const auto interval = line.number(QStringLiteral("interval-ms"), 800, 1, MaxIntervalMs);
    const auto count = line.number(QStringLiteral("count"), 0, 1);
    if (!line.isValid())
        return reportError(line.error(), 2);
    if (line.helpRequested())
        return printHelp(SimulateUsage, SimulateHelp);
    if (!line.operands().isEmpty())
        return reportError(QStringLiteral("unexpected argument \"%1\"").arg(line.operands().first()), 2);

    const std::optional<QString> replayPath = line.option(QStringLiteral("replay"));
    const std::optional<QString> scenarioOption = line.option(QStringLiteral("scenario"));
    if (replayPath && scenarioOption)
        return reportError(QStringLiteral("--replay and --scenario exclude each other"), 2);
    const QString scenarioName = scenarioOption.value_or(QStringLiteral("dc"));
    std::unique_ptr<MeterScenario> scenario = MeterScenario::create(scenarioName);
    if (!scenario) {
        return reportError(QStringLiteral("unknown scenario \"%1\" (%2)")
                               .arg(scenarioName, MeterScenario::names().join(QStringLiteral(", "))),
                           2);
    }

    std::vector<QByteArray> replay;
    if (replayPath) {
        QString error;
        const std::optional<QByteArray> bytes = readReplay(*replayPath, &error);
        if (!bytes)
            return reportError(error);
        replay = replayFrames(*bytes);
    }
    // The next frame to send; nothing once a replay is at its end.
    std::size_t replayed = 0;
    const auto nextFrame = [&]() -> std::optional<QByteArray> {
        if (!replayPath)
            return scenario->next();
        if (replayed == replay.size())
            return std::nullopt;
        return replay[replayed++];
    };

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

    // Finished once the last frame is out in full; a stop before that
    // interrupts the run.
    bool finished = false;
    auto frameStart = Clock::now();
    for (long long sent = 0;; ++sent) {
        const std::optional<QByteArray> frame = *count == 0 || sent < *count ? nextFrame() : std::nullopt;
        if (!frame) {
            finished = true;
            break;
        }
        if (sent > 0)
            sleepUntil(frameStart + std::chrono::milliseconds(*interval));
        if (stopRequested())
            break;
        frameStart = Clock::now();
        if (!meter.sendPaced(*frame, stopRequested) && stopRequested())
            break;
    }
    if (finished && !stopRequested())
        meter.waitUntilRead(DrainTimeout, stopRequested);

    meter.close();
    if (linkPath)
        removeLink(meter.devicePath(), *linkPath);
    return finished ? 0 : interruptedStatus();
}

} // namespace metrolog
