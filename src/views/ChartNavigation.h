#pragma once

#include <cstdint>

namespace metrolog {

struct RecordingState;

// The main window's paging and value-range buttons, as arithmetic on the
// chart state. None of them redraws: the next display tick does. The
// handlers of winMain are one line each:
//
//   bvlLLeft_Action:  FirstPage(recorder.state());
//   bvlLeft_Action:   PreviousPage(recorder.state());
//   bvlRight_Action:  NextPage(recorder.state(), store.GetRecordCount());
//   bvlRRight_Action: LastPage(recorder.state(), store.GetRecordCount());
//   bvlUp_Action:     RangeUp(recorder.state());
//   bvlDown_Action:   RangeDown(recorder.state());
//   bvlFit_Action:    RangeFit(recorder.state(), reading.UT_Multiply,
//                              QuantityUnitOf(reading...).exponent);
//
// `count` is GetRecordCount(): the number of rows, or -1 when the store
// cannot be read. Pages hold DataCount samples; DataCount comes from the
// settings file, and a value below 1 leaves only page 1, so that nothing
// divides by zero.

// Page = 1.
void FirstPage(RecordingState &state);
// One page back, not below page 1.
void PreviousPage(RecordingState &state);
// One page on, unless the new page would not be less than
// count / DataCount + 1 (real division): for a non-empty store the last
// page reached is count / DataCount rounded up.
void NextPage(RecordingState &state, std::int32_t count);
// Page = (count - 1) / DataCount + 1 truncated toward zero; 0 for an empty
// store, which then shows the empty chart until First or Previous.
void LastPage(RecordingState &state, std::int32_t count);

// Both value limits times 10 while LineRangeMax is below MaxCounts.
void RangeUp(RecordingState &state);
// Both value limits times 0.1 while LineRangeMax is above MaxCounts / 10000.
void RangeDown(RecordingState &state);
// The limits to -/+ MaxCounts * UT_Multiply, the full scale of the reading
// shown now, in its unit: 10^unitExponent base units (QuantityUnit).
// Before the first decoded frame UT_Multiply is 0, so both limits become 0
// and Up and Down keep them there until the next Fit.
void RangeFit(RecordingState &state, double UT_Multiply, std::int32_t unitExponent = 0);

} // namespace metrolog
