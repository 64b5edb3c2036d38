/*
 * Binds a reading and the time it was taken to parameters 1 to 8 of an insert statement: SDATE
 * first as local-time text, then the meter's codes and factors.
 */
#include "store/SampleInsert.h"

#include "meter/Reading.h"

namespace metrolog {

void bindSample(SqliteStatement &insert, const Reading &reading, const QDateTime &taken)
{
    insert.bindText(1, sampleDateText(taken));
    insert.bindInt(2, reading.UT_ACDC);
    insert.bindInt(3, reading.UT_Digits);
    insert.bindInt(4, reading.UT_Unit);
    insert.bindInt(5, reading.UT_Range);
    insert.bindDouble(6, reading.UT_Sign);
    insert.bindDouble(7, reading.UT_Multiply);
    insert.bindInt(8, reading.UT_AUTO);
}

} // namespace metrolog
