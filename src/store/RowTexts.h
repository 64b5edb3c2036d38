/*
 * Caches the UTF-8 text of the last coupling, auto and unit codes. Each text is rebuilt from the
 * MeasurementTexts functions only when its codes differ from those of the previous call.
 */
#pragma once

#include "meter/MeasurementTexts.h"

#include <QByteArray>

namespace metrolog {

// Consecutive rows nearly always share their codes, so each text is made
// again only when its codes change.
class RowTexts
{
public:
    const QByteArray &acdc(int code)
    {
        // The have-flag forces a conversion on the first call, even when the code equals the
        // initial 0.
        if (!mHaveAcdc || code != mAcdcCode) {
            mAcdc = GetACDCtxt(code).toUtf8();
            mAcdcCode = code;
            mHaveAcdc = true;
        }
        // The referenced text holds only until a call with other codes overwrites it.
        return mAcdc;
    }

    const QByteArray &autoText(int code)
    {
        if (!mHaveAuto || code != mAutoCode) {
            mAuto = GetAUTOtxt(code).toUtf8();
            mAutoCode = code;
            mHaveAuto = true;
        }
        return mAuto;
    }

    const QByteArray &unit(int unit, int range, int status)
    {
        if (!mHaveUnit || unit != mUnitCode || range != mRangeCode || status != mStatusCode) {
            mUnit = GetUNITtxt(unit, range, status).toUtf8();
            mUnitCode = unit;
            mRangeCode = range;
            mStatusCode = status;
            mHaveUnit = true;
        }
        return mUnit;
    }

private:
    QByteArray mAcdc;
    QByteArray mAuto;
    QByteArray mUnit;
    int mAcdcCode = 0;
    int mAutoCode = 0;
    int mUnitCode = 0;
    int mRangeCode = 0;
    int mStatusCode = 0;
    bool mHaveAcdc = false;
    bool mHaveAuto = false;
    bool mHaveUnit = false;
};

} // namespace metrolog
