#pragma once

#include <QByteArray>
#include <QString>

namespace metrolog {

// Standard output, for the CSV lines of --output -. A reader that goes away
// (`| head -3`) ends the recording as a stop signal does and is no error;
// any other failed write ends it too, with error() set.
class StandardOutput
{
public:
    bool write(const QByteArray &text);

    // Learns of a reader that went away before the next line is due, which
    // may be an interval of a day away.
    void checkReader();

    QString error() const { return mError; }

private:
    void end(const QString &error);

    bool mClosed = false;
    QString mError;
};

} // namespace metrolog
