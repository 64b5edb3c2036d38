#include "Commands.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Names reach the system as their text's bytes: one whose bytes are not
    // text would be read or written under another name.
    for (int i = 1; i < argc; ++i) {
        if (QFile::encodeName(QFile::decodeName(argv[i])) != QByteArray(argv[i]))
            return metrolog::reportError(
                QStringLiteral("\"%1\" is not text in this system's encoding; rename the file")
                    .arg(QFile::decodeName(argv[i])),
                2);
    }
    if (arguments.isEmpty())
        return metrolog::reportError(QStringLiteral("missing command (simulate, decode, record or export); see --help"), 2);
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return metrolog::printUsage({metrolog::SimulateUsage, metrolog::DecodeUsage, metrolog::RecordUsage,
                                     metrolog::ExportUsage});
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
    return metrolog::reportError(QStringLiteral("unknown command \"%1\" (simulate, decode, record or export)").arg(command), 2);
}

namespace metrolog {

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

int reportError(const QString &message, int status)
{
    std::fputs(("metrolog-cli: " + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    return status;
}

} // namespace metrolog
