#pragma once

#include "store/RecordStore.h"
#include "store/RecordingUpdate.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace metrolog {

struct ChartState;
struct Reading;
struct SampleRecord;

// The main window's paging and value-range buttons, as arithmetic on the
// chart state. None of them redraws: the next display tick does. The
// handlers of winMain are one line each:
//
//   bvlLLeft_Action:  FirstPage(chart);
//   bvlLeft_Action:   PreviousPage(chart);
//   bvlRight_Action:  NextPage(chart, store.GetRecordCount());
//   bvlRRight_Action: LastPage(chart, store.GetRecordCount());
//   bvlUp_Action:     RangeUp(chart);
//   bvlDown_Action:   RangeDown(chart);
//   bvlFit_Action:    RangeFit(chart, reading.UT_Multiply,
//                              QuantityUnitOf(reading...).exponent);
//   FitToData_Action: FitToData(chart, store.pageRecords(...));
//
// after each sample FollowNewest(chart, store.GetRecordCount()), and after
// each accepted recording update ResetChart(chart, update, reading, store).
//
// `count` is GetRecordCount(): the number of rows, or -1 when the store
// cannot be read. Pages hold DataCount samples; DataCount comes from the
// settings file, and a value below 1 leaves only page 1, so that nothing
// divides by zero.

// Page = 1; a move back stops Follow.
void FirstPage(ChartState &state);
// One page back, not below page 1; a move back stops Follow.
void PreviousPage(ChartState &state);
// One page on, unless the new page would not be less than
// count / DataCount + 1 (real division): for a non-empty store the last
// page reached is count / DataCount rounded up. Reaching the last page
// (as LastPage counts it) starts Follow.
void NextPage(ChartState &state, std::int32_t count);
// Page = (count - 1) / DataCount + 1 truncated toward zero; 0 for an empty
// store, which then shows the empty chart until First or Previous. Starts
// Follow.
void LastPage(ChartState &state, std::int32_t count);
// The page label beside the designed "Page:" caption: "2 of 5", the page
// shown of the pages `count` rows fill (at least 1). The caption already
// says "Page:", and "page 12 of 34" would not fit the label's 52 pixels.
QString PageOfPages(const ChartState &state, std::int32_t count);
// After a sample was stored: the last page of `count` rows while Follow
// is on, so that a recording is watched as it fills; otherwise nothing.
void FollowNewest(ChartState &state, std::int32_t count);

// The value range times 10 about its middle while half of it is below
// MaxCounts: for limits -/+ a full scale, both limits times 10.
void RangeUp(ChartState &state);
// The value range times 0.1 about its middle while half of it is above
// MaxCounts / 10000: for limits -/+ a full scale, both limits times 0.1.
void RangeDown(ChartState &state);
// The limits to -/+ MaxCounts * UT_Multiply, the full scale of the reading
// shown now, in its unit: 10^unitExponent base units (QuantityUnit).
// Before the first decoded frame UT_Multiply is 0, so both limits become 0
// and Up and Down keep them there until the next Fit.
void RangeFit(ChartState &state, double UT_Multiply, std::int32_t unitExponent = 0);
// The limits to the smallest step of Up and Down, from the full scale of
// the first sample's range, that holds every sample of `rows` in that
// sample's unit; samples over MaxCounts ("OL") do not count. No rows give
// limits of 0.
void RangeFitRows(ChartState &state, const std::vector<RecordStore::PlotRow> &rows);

// The value axis to the samples of a page as the main chart draws them:
// in one unit (UnitAxis) with overloads left out, from the lowest to the
// highest value with 5 % of that span added on each side. A flat line gets
// 5 % of its value each side, or ten steps of its last digit at zero.
// Without a value to fit the limits stay. Up and Down then scale the band
// from there, and Fit goes back to the full scale.
void FitToData(ChartState &state, const std::vector<SampleRecord> &records);

// The chart after the recording changed: page 1, following, for a recording begun,
// opened or deleted; a recording begun is shown over the full scale of
// `reading`, its first sample (as Fit), and one opened from a file as
// RangeFitRows fits its rows in `store`. Any other update leaves the
// chart alone.
void ResetChart(ChartState &state, const RecordingUpdate &update, const Reading &reading, RecordStore &store);

} // namespace metrolog
