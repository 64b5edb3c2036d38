#include "FrameAssembler.h"

namespace metrolog {

namespace {

bool isLineFeed(QChar c)
{
    return (c.unicode() & 127) == 10;
}

} // namespace

std::vector<MeterFrame> FrameAssembler::append(QStringView chunk)
{
    std::vector<MeterFrame> frames;
    // mPending holds no line feed, so its characters all belong to the run
    // before the first line feed of this chunk.
    qsizetype run = mPending.size();
    qsizetype lastLineFeed = -1;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (!isLineFeed(chunk[i])) {
            ++run;
            continue;
        }
        if (run >= FrameLength - 1) {
            MeterFrame frame;
            for (int k = 0; k < FrameLength; ++k) {
                const qsizetype at = i - (FrameLength - 1) + k;
                const QChar c = at >= 0 ? chunk[at] : mPending[mPending.size() + at];
                frame[k] = static_cast<std::uint8_t>(c.unicode() & 15);
            }
            frames.push_back(frame);
        }
        run = 0;
        lastLineFeed = i;
    }

    if (lastLineFeed >= 0)
        mPending = chunk.mid(lastLineFeed + 1).toString();
    else
        mPending.append(chunk);
    if (mPending.size() > MaxPending)
        mPending.remove(0, mPending.size() - MaxPending);
    return frames;
}

} // namespace metrolog
