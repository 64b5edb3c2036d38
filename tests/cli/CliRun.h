#pragma once

// Runs the built metrolog-cli, whose path the test target defines as
// METROLOG_CLI_PATH.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace metrolog {

struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool with `input` on its standard input, in `folder` (this process's
// own when empty); one that has not finished within a minute is stopped and
// counts as hanging.
inline CliRun runCli(const QStringList &arguments, const QByteArray &input = QByteArray(),
                     const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(METROLOG_CLI_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    CliRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace metrolog
