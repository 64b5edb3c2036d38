#pragma once

#include "Reading.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace metrolog {

// Cuts the meter's character stream into frames. Chunks of any size go in;
// the complete frames come out in order of arrival.
//
// A frame ends at a line feed, recognised on the low seven bits (138 counts:
// ports opened as 8 data bits without parity deliver the parity bit in bit
// 7). A line feed with at least 10 characters before it since the previous
// line feed ends a frame made of the 11 characters ending with it; a shorter
// run is the tail of a frame whose start was missed, and is dropped. Every
// character up to the last line feed is consumed; only what follows it stays
// pending, and at most the last MaxPending characters of it, so a stream
// without line feeds cannot grow memory.
//
// Those 11 characters are a frame only when the meter could have sent them
// (isMeterFrame); otherwise they are a damaged frame, dropped and counted. A
// loose contact, a wrong baud rate or another device on the port sends line
// feeds too, and what precedes them must not pass for a reading.
//
// Each frame keeps the low four bits of its characters: "0" to "9" become 0
// to 9, ":" 10, carriage return 13 and line feed 10.
class FrameAssembler
{
public:
    static constexpr int FrameLength = 11;
    static constexpr int MaxPending = 64;

    // Appends one chunk (Latin-1 characters as read from the port) and
    // returns the frames it completes, oldest first.
    std::vector<MeterFrame> append(QStringView chunk);

    // Whether 11 characters, taken on their low seven bits, are what the
    // meter sends: nine characters from "0" to "?" (digits and codes),
    // carriage return, line feed.
    static bool isMeterFrame(QStringView characters);

    // The damaged frames dropped since construction.
    qint64 droppedFrames() const { return mDroppedFrames; }

    // The characters received since the last line feed: the start of a
    // frame not yet complete. Empty right after a frame.
    const QString &pending() const { return mPending; }

    void clear() { mPending.clear(); }

private:
    QString mPending;
    qint64 mDroppedFrames = 0;
};

} // namespace metrolog
