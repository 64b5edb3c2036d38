#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace metrolog {

// Splits a command into words as a POSIX shell does, without running one:
// blanks separate words; 'single quotes' keep everything literally;
// "double quotes" keep everything but a backslash before $ ` " \ or a line
// end; outside quotes a backslash keeps the next character. Nothing is
// expanded: $HOME, *, ~, ; and | are plain characters of a word. Nothing
// when a quote is not closed or the text ends in a lone backslash, since a
// command cut short is a mistake rather than an argument.
std::optional<QStringList> splitShellWords(const QString &command);

} // namespace metrolog
