#pragma once

#include "HidCable.h"

#include <QByteArray>

namespace metrolog {

// The characters of a capture of a HID cable's input reports (as
// hidCapturePayload reads one) taken piece by piece as the bytes arrive,
// from a pipe for instance: a report cut by the end of one piece is kept and
// completed by the next, so what is held stays one report long whatever the
// capture's length.
class HidCaptureDecoder
{
public:
    explicit HidCaptureDecoder(HidChip chip);

    // The characters of the reports that `data` completes.
    QByteArray append(const char *data, qsizetype size);

private:
    HidChip mChip;
    QByteArray mPartial;
};

} // namespace metrolog
