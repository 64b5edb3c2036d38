#pragma once

#include "StoreRows.h"

#include "store/RecordingState.h"
#include "views/ChartState.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace metrolog {

class RecordWindowsTest : public ::testing::Test, public StoreRows
{
protected:
    void SetUp() override
    {
        open();
        state.DataCount = 100;
        state.LineRangeMin = -2.0;
        state.LineRangeMax = 2.0;
    }

    // Runs the deletions that closing a window scheduled.
    static void runDeferredDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RecordingState recording;
    ChartState state;
};

// Volts at 0.001 per count around counts over the window's MaxCounts of
// 3000: the samples at seconds 1 and 2 are overloads.
class OverloadRowsTest : public RecordWindowsTest
{
protected:
    void SetUp() override
    {
        RecordWindowsTest::SetUp();
        state.MaxCounts = 3000;
        insertAt(0, volts(2500));
        insertAt(1, volts(3001));
        insertAt(2, volts(110130));
        insertAt(3, volts(3000));
    }
};

} // namespace metrolog
