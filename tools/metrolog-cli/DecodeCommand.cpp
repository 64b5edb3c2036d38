/*
 * Implements decode: it chooses a source from the operand and --hid-chip, passes the bytes through
 * a FrameAssembler (after a HidCaptureDecoder for captures) or through a MeterLink for live
 * devices, prints one tab-separated line per frame, and ends by reporting dropped frames. Files
 * and standard input are read with raw read calls in readChunks. Live devices run the Qt event
 * loop, which a 50 ms timer ends on a stop signal or a hang-up. The exit status comes from
 * readChunks, reportError or interruptedStatus.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "StopSignal.h"
#include "meter/AnyPortControl.h"
#include "meter/FrameAssembler.h"
#include "meter/FrameDecoder.h"
#include "meter/HidCable.h"
#include "meter/HidCaptureDecoder.h"
#include "meter/HidapiBackend.h"
#include "meter/MeasurementTexts.h"
#include "meter/MeterLink.h"
#include "meter/SystemPortList.h"
#include "meter/ValueText.h"
#include "recording/SerialOpenMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

const char DecodeUsage[] = "metrolog-cli decode [--max-counts N] [FILE|-|DEVICE|hid:VID:PID]\n"
                           "       metrolog-cli decode [--max-counts N] --hid-chip ch9325|he2325u|cp2110 [FILE|-]\n";
const char DecodeHelp[] =
    "Cuts a byte stream into meter frames and prints one line per frame: value, unit,\n"
    "coupling and range mode, separated by tabs. Damaged frames (noise, a wrong baud rate)\n"
    "are dropped, and their count is told on standard error at the end.\n"
    "\n"
    "  FILE|-              a file of the meter's bytes, or standard input (the default)\n"
    "  DEVICE|hid:VID:PID  a serial device or a USB HID cable, read with the meter's line\n"
    "                      settings until the device hangs up or Ctrl+C\n"
    "  --max-counts N      counts above N print as OL (default 20000)\n"
    "  --hid-chip CHIP     FILE is a capture of a USB HID cable's input reports, from\n"
    "                      the bridge chip ch9325, he2325u or cp2110, decoded as it\n"
    "                      arrives (default: a plain byte stream)\n"
    "\n"
    "Exit status: 0 at the end of a file, 1 failure or a device that hung up, 2 bad usage,\n"
    "130 or 143 stopped by SIGINT or SIGTERM.\n";

namespace {

// value, unit, coupling and range mode, tab-separated.
QString readingLine(const MeterFrame &frame, long long maxCounts)
{
    const Reading r = DecodeStream(frame);
    // The raw counts are compared before formatting: with maxCounts 20000, a UT_Digits of 20001
    // prints "OL", and a negative maxCounts makes every reading OL.
    const QString value = r.UT_Digits > maxCounts ? QStringLiteral("OL")
                                                  : readingValueText(r.UT_Digits, r.UT_Sign, r.UT_Multiply);
    return value + QLatin1Char('\t') + GetUNITtxt(r.UT_Unit, r.UT_Range, r.UT_AUTO) + QLatin1Char('\t')
        + GetACDCtxt(r.UT_ACDC) + QLatin1Char('\t') + GetAUTOtxt(r.UT_AUTO) + QLatin1Char('\n');
}

void print(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    // The UTF-8 bytes go straight to stdout; each caller flushes after a chunk or frame so that
    // output from a pipe appears at once.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

bool isCharacterDevice(const QString &path)
{
    struct stat info {};
    // Only a character device counts here, which is what decodeSerialPort opens.
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool isDevice(const struct stat &info)
{
    // Block devices count too, so that --hid-chip refuses any device node, not only character
    // devices.
    return S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
}

bool isDevicePath(const QString &path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && isDevice(info);
}

// What a source is called in messages: its path, or for standard input the
// file it was redirected from where the system tells.
QString sourceName(const QString &path)
{
    if (path != QLatin1String("-"))
        return path;
    char target[4096];
    // readlink does not null-terminate, so n gives the length; a target not starting with '/',
    // such as a pipe or socket, has no file name to show.
    const ssize_t n = ::readlink("/proc/self/fd/0", target, sizeof target);
    if (n <= 0 || target[0] != '/')
        return QStringLiteral("standard input");
    return QStringLiteral("%1 (standard input)").arg(QFile::decodeName(QByteArray(target, n)));
}

// Reads a file, or standard input for "-", chunk by chunk as the reads
// return, handing each chunk on; returns the exit status. Plain reads rather
// than a buffered stream, so that lines from a pipe appear as their frames
// arrive. With `refuseDevices` a device is refused by what the opened
// descriptor is, so that one redirected to standard input is refused too.
int readChunks(const QString &path, const std::function<void(const char *, ssize_t)> &take, bool refuseDevices = false)
{
    const bool standardInput = path == QLatin1String("-");
    const int fd = standardInput ? STDIN_FILENO : ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return reportError(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));

    char buffer[4096];
    int status = 0;
    struct stat info {};
    // fstat looks at the descriptor already opened, so a device redirected to "-" is caught as
    // well; status 2 keeps the loop from running while the descriptor is still closed below.
    if (refuseDevices && fstat(fd, &info) == 0 && isDevice(info)) {
        status = reportError(
            QStringLiteral("--hid-chip decodes a capture file, not the device %1").arg(sourceName(path)), 2);
    }
    while (status == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried instead of being treated as an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            status = reportError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
            break;
        }
        if (n == 0)
            break;
        take(buffer, n);
    }
    // Standard input belongs to the process and is left open.
    if (!standardInput)
        ::close(fd);
    return status;
}

int decodeFile(const QString &path, long long maxCounts)
{
    FrameAssembler assembler;
    const int status = readChunks(path, [&](const char *chunk, ssize_t size) {
        // fromLatin1 turns each byte into exactly one character, so every byte value reaches the
        // assembler unchanged.
        for (const MeterFrame &frame : assembler.append(QString::fromLatin1(chunk, size)))
            print(readingLine(frame, maxCounts));
        std::fflush(stdout);
    });
    reportDroppedFrames(assembler.droppedFrames());
    return status;
}

// A capture of a HID cable's input reports, decoded as it arrives: from a
// pipe (`cat /dev/hidraw3 |`) the readings print while the cable sends.
int decodeCapture(const QString &path, HidChip chip, long long maxCounts)
{
    HidCaptureDecoder decoder(chip);
    FrameAssembler assembler;
    const int status = readChunks(
        path,
        [&](const char *chunk, ssize_t size) {
            const QByteArray payload = decoder.append(chunk, size);
            // A chunk can end inside a report; an empty payload means there is nothing new to
            // assemble yet.
            if (payload.isEmpty())
                return;
            for (const MeterFrame &frame : assembler.append(QString::fromLatin1(payload)))
                print(readingLine(frame, maxCounts));
            std::fflush(stdout);
        },
        true);
    reportDroppedFrames(assembler.droppedFrames());
    return status;
}

// A serial device or a USB HID cable, read through the program's own port
// layer.
int decodeSerialPort(const QString &device, long long maxCounts)
{
    // kind only chooses the wording of the messages below.
    const bool hidCable = parseHidDeviceName(device).has_value();
    const QString kind = hidCable ? QStringLiteral("USB cable") : QStringLiteral("serial port");
    const auto hid = std::make_shared<HidapiBackend>();
    const std::optional<SerialPortEntry> port = systemPortList(*hid)->FindByDeviceName(device);
    if (!port) {
        return reportError(hidCable ? QStringLiteral("no USB cable %1 is plugged in").arg(device)
                                    : QStringLiteral("no serial port %1").arg(device));
    }
    MeterLink link(std::make_unique<AnyPortControl>(hid));
    link.stopSupervision();
    link.serial().setSerialPort(*port);
    // The port is set before Open; on failure the open message is folded into one line for
    // reportError.
    if (!link.serial().Open())
        return reportError(oneLineMessage(startupOpenFailureMessage(link.serial())));

    // The lambda holds link by reference, which holds because link lives until this function
    // returns, after exec.
    QObject::connect(&link, &MeterLink::frameReceived, [&link, maxCounts] {
        print(readingLine(link.Data(), maxCounts));
        std::fflush(stdout);
    });
    installStopSignalHandlers();
    // The serial control closes the port when the device hangs up (the cable
    // is pulled, the simulator ends); nothing more can come then.
    int status = 0;
    QTimer watch;
    // Stop signals and hang-ups are polled here rather than acted on in a handler; status is set
    // before quit so that the value after exec is the right one.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopRequested()) {
            status = interruptedStatus();
            QCoreApplication::quit();
        } else if (!link.serial().isOpen()) {
            status = reportError(QStringLiteral("the %1 %2 hung up").arg(kind, device));
            QCoreApplication::quit();
        }
    });
    watch.start(50);
    QCoreApplication::exec();
    // Dropped frames are counted by the link here, since no FrameAssembler of this function sees
    // the bytes.
    link.serial().Close();
    reportDroppedFrames(link.droppedFrames());
    return status;
}

} // namespace

int runDecode(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("max-counts"), QStringLiteral("hid-chip")});
    // Called before isValid so that a bad --max-counts is caught by the same check; past it,
    // maxCounts always holds a value for the dereferences below.
    const auto maxCounts = maxCountsOption(line);
    if (!line.isValid())
        return reportError(line.error(), 2);
    if (line.helpRequested())
        return printHelp(DecodeUsage, DecodeHelp);
    if (line.operands().size() > 1)
        return reportError(QStringLiteral("unexpected argument \"%1\"").arg(line.operands().at(1)), 2);
    // With no operand the source is standard input.
    const QString source = line.operands().value(0, QStringLiteral("-"));
    if (const std::optional<QString> chipName = line.option(QStringLiteral("hid-chip"))) {
        const std::optional<HidChip> chip = hidChipByName(*chipName);
        if (!chip)
            return reportError(QStringLiteral("unknown --hid-chip \"%1\" (ch9325, he2325u or cp2110)").arg(*chipName), 2);
        // Catches a device path before anything is opened; readChunks checks again by descriptor
        // for "-".
        if (source != QLatin1String("-") && isDevicePath(source))
            return reportError(QStringLiteral("--hid-chip decodes a capture file, not the device %1").arg(source), 2);
        return decodeCapture(source, *chip, *maxCounts);
    }
    // A character device or a hid:VID:PID name is read live; anything else, regular files and
    // pipes included, is read as bytes.
    if (source != QLatin1String("-") && (isCharacterDevice(source) || parseHidDeviceName(source)))
        return decodeSerialPort(source, *maxCounts);
    return decodeFile(source, *maxCounts);
}

} // namespace metrolog
