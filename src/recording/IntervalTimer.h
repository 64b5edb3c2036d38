#pragma once

#include <QObject>

namespace metrolog {

// The timer that says when a recording's next sample is due: a Qt timer in
// the program, one that a test fires by hand in the tests, so that hours of
// samples take no time.
class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Fires `periodMs` from now and every `periodMs` after, until stopped or
    // started again.
    virtual void start(int periodMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The period of the last start.
    virtual int interval() const = 0;

signals:
    void timeout();
};

} // namespace metrolog
