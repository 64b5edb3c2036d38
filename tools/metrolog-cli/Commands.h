#pragma once

#include <QStringList>

namespace metrolog {

// The subcommands of metrolog-cli; each takes the arguments after its name
// and returns the process exit status.
int runSimulate(const QStringList &arguments);
int runDecode(const QStringList &arguments);

// Writes "metrolog-cli: message" as one line to standard error; returns the
// exit status to use (1 for failures, 2 for bad usage).
int reportError(const QString &message, int status = 1);

} // namespace metrolog
