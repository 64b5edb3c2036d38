#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char Usage[] =
    "usage: metrolog-cli simulate [--link PATH] [--scenario dc|walk|overload|noisy] [--replay FILE]\n"
    "                             [--interval-ms N] [--count N]\n"
    "       metrolog-cli decode [--max-counts N] [FILE|-|DEVICE]\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return metrolog::reportError(QStringLiteral("missing command (simulate or decode); see --help"), 2);
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == QLatin1String("simulate"))
        return metrolog::runSimulate(arguments);
    if (command == QLatin1String("decode"))
        return metrolog::runDecode(arguments);
    return metrolog::reportError(QStringLiteral("unknown command \"%1\" (simulate or decode)").arg(command), 2);
}

namespace metrolog {

int reportError(const QString &message, int status)
{
    std::fputs(("metrolog-cli: " + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    return status;
}

} // namespace metrolog
