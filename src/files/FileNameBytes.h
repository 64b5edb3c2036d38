#pragma once

#include <QByteArray>
#include <QString>

namespace metrolog {

// A file name on this system is bytes, not text: a name given on the command
// line may hold bytes that are not UTF-8, and Qt's own conversion turns them
// into U+FFFD, which names another file. fileNameFromBytes keeps each such
// byte 0xNN as the lone surrogate U+DC00+NN (no text holds one), so that
// fileNameBytes gives back exactly the bytes given.
QString fileNameFromBytes(const QByteArray &bytes);
QByteArray fileNameBytes(const QString &name);

// The text with each byte kept by fileNameFromBytes shown as \xNN, for a
// message that names such a file.
QString readableFileName(const QString &text);

} // namespace metrolog
