/*
 * Reads the computer's clock: now() gives the local date and time with milliseconds dropped, and
 * msecsSinceEpoch() the full millisecond count.
 */
#include "store/SystemClock.h"

#include <QTime>

namespace metrolog {

QDateTime SystemClock::now() const
{
    QDateTime current = QDateTime::currentDateTime();
    const QTime time = current.time();
    current.setTime(QTime(time.hour(), time.minute(), time.second()));
    return current;
}

qint64 SystemClock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace metrolog
