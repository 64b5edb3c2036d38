/*
 * Entry point of metrolog-cli. It picks the command from the first argument and hands the
 * remaining arguments to that command's run function, whose return value becomes the exit status.
 * It also holds the shared output helpers used by the commands. plot is dispatched before
 * QCoreApplication exists and receives argc and argv unchanged; every other command receives
 * arguments rebuilt from argv's raw bytes.
 */
#include "Commands.h"

#include "files/FileNameBytes.h"
#include "files/UnfinishedFiles.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // plot leaves before QCoreApplication is created and before unlinkOnStopSignals runs, so
    // runPlotProgram receives argc and argv untouched.
    if (argc > 1 && std::strcmp(argv[1], "plot") == 0)
        return metrolog::runPlotProgram(argc, argv);
    QCoreApplication app(argc, argv);
    // An export that a signal stops leaves no partial file; the commands
    // that stop on a signal in their own way install their handlers later.
    metrolog::UnfinishedFiles::unlinkOnStopSignals();
    // From argv itself: QCoreApplication::arguments() turns bytes that are
    // not text into U+FFFD, and a file name given must reach the system as
    // the bytes it was.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(metrolog::fileNameFromBytes(QByteArray(argv[i])));
    // Giving no command at all is bad usage, with status 2.
    if (arguments.isEmpty())
        return metrolog::reportError(QStringLiteral("missing command (simulate, decode, record, export, stats or plot); see --help"), 2);
    const QString command = arguments.takeFirst();
    // Prints every command's usage line, then the command list, on standard output, and exits with
    // status 0.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        metrolog::printUsage({metrolog::SimulateUsage, metrolog::DecodeUsage, metrolog::RecordUsage,
                              metrolog::ExportUsage, metrolog::StatsUsage, metrolog::PlotUsage});
        std::fputs("\n"
                   "  simulate  send meter frames on a pseudo-terminal, as a meter would\n"
                   "  decode    print the readings of a byte stream, a file, a port or a USB cable\n"
                   "  record    record the meter without a window\n"
                   "  export    write a recording file as .txt, .csv, .db or .xlsx\n"
                   "  stats     print the statistics of a recording file\n"
                   "  plot      draw a recording's chart as .png, .svg or .pdf\n"
                   "\n"
                   "metrolog-cli COMMAND --help describes a command's options and their defaults;\n"
                   "metrolog-cli --version prints the version.\n",
                   stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::fputs("metrolog-cli " METROLOG_VERSION "\n", stdout);
        return 0;
    }
    if (command == QLatin1String("simulate"))
        return metrolog::runSimulate(arguments);
    if (command == QLatin1String("decode"))
        return metrolog::runDecode(arguments);
    if (command == QLatin1String("record"))
        return metrolog::runRecord(arguments);
    if (command == QLatin1String("export"))
        return metrolog::runExport(arguments);
    if (command == QLatin1String("stats"))
        return metrolog::runStats(arguments);
    // Any other first argument is bad usage, with status 2.
    return metrolog::reportError(QStringLiteral("unknown command \"%1\" (simulate, decode, record, export, stats or plot)").arg(command), 2);
}

namespace metrolog {

// The first usage string follows "usage: " and each later one follows seven spaces, which line it
// up under the first; every usage string carries its own newline.
int printUsage(std::initializer_list<const char *> commands)
{
    const char *prefix = "usage: ";
    for (const char *command : commands) {
        std::fputs(prefix, stdout);
        std::fputs(command, stdout);
        prefix = "       ";
    }
    return 0;
}

int printHelp(const char *usage, const char *help)
{
    printUsage({usage});
    std::fputs("\n", stdout);
    std::fputs(help, stdout);
    return 0;
}

int reportError(const QString &message, int status)
{
    // The whole message passes through readableFileName before conversion to the local encoding.
    // Returning status lets callers write return reportError(...).
    std::fputs(("metrolog-cli: " + readableFileName(message) + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    return status;
}

void reportDroppedFrames(qint64 droppedFrames)
{
    // Zero dropped frames print nothing; exactly one uses the singular wording.
    if (droppedFrames == 1)
        reportError(QStringLiteral("1 damaged frame was dropped"));
    else if (droppedFrames > 1)
        reportError(QStringLiteral("%1 damaged frames were dropped").arg(droppedFrames));
}

} // namespace metrolog
