#include "FrameAssembler.h"

namespace metrolog {

namespace {

// Ports opened as 8 data bits without parity deliver the meter's parity bit
// in bit 7.
int sevenBits(QChar c)
{
    return c.unicode() & 127;
}

bool isLineFeed(QChar c)
{
    return sevenBits(c) == 10;
}

} // namespace

bool FrameAssembler::isMeterFrame(QStringView characters)
{
    if (characters.size() != FrameLength || sevenBits(characters[FrameLength - 2]) != 13
        || !isLineFeed(characters[FrameLength - 1])) {
        return false;
    }
    for (int k = 0; k < FrameLength - 2; ++k) {
        if ((sevenBits(characters[k]) & 0x70) != 0x30)
            return false;
    }
    return true;
}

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
            QChar characters[FrameLength];
            for (int k = 0; k < FrameLength; ++k) {
                const qsizetype at = i - (FrameLength - 1) + k;
                characters[k] = at >= 0 ? chunk[at] : mPending[mPending.size() + at];
            }
            if (isMeterFrame(QStringView(characters, FrameLength))) {
                MeterFrame frame;
                for (int k = 0; k < FrameLength; ++k)
                    frame[k] = static_cast<std::uint8_t>(characters[k].unicode() & 15);
                frames.push_back(frame);
            } else {
                ++mDroppedFrames;
            }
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
