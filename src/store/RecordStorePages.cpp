#include "store/RecordStore.h"

#include "store/SampleDate.h"
#include "store/SampleRecordDecoding.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace metrolog {

namespace {

std::uint64_t magnitude(std::int64_t value)
{
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// a * b, held at the int64 limits instead of overflowing.
std::int64_t saturatingProduct(std::int64_t a, std::int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    const bool negative = (a < 0) != (b < 0);
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t limit = negative ? largest + 1 : largest;
    if (magnitude(a) > limit / magnitude(b))
        return negative ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
    const std::uint64_t product = magnitude(a) * magnitude(b);
    return negative ? -static_cast<std::int64_t>(product - 1) - 1 : static_cast<std::int64_t>(product);
}

std::int64_t pageBound(std::int64_t page, std::int32_t dataCount, std::int32_t recordInterval)
{
    // The first product of two 32-bit values always fits in 64 bits.
    return saturatingProduct(page * dataCount, recordInterval);
}

} // namespace

QByteArray RecordStore::pageQuery(std::int32_t Page, std::int32_t DataCount,
                                  std::int32_t RecordInterval)
{
    const std::int64_t page = Page;
    QByteArray sql(RecordStoreSql::PageHead);
    sql += QByteArray::number(static_cast<qlonglong>(pageBound(page - 1, DataCount, RecordInterval)));
    sql += RecordStoreSql::PageMiddle;
    sql += QByteArray::number(static_cast<qlonglong>(pageBound(page, DataCount, RecordInterval)));
    sql += RecordStoreSql::PageTail;
    return sql;
}

std::vector<SampleRecord> RecordStore::pageRecords(std::int32_t Page, std::int32_t DataCount,
                                                   std::int32_t RecordInterval)
{
    if (mDatabase.isOpen() && mKnown.sampleDates()) {
        const std::int64_t page = Page;
        bool used = false;
        std::vector<SampleRecord> rows = indexedPage(pageBound(page - 1, DataCount, RecordInterval),
                                                     pageBound(page, DataCount, RecordInterval), used);
        if (used)
            return rows;
    }
    const QByteArray sql = pageQuery(Page, DataCount, RecordInterval);
    // The chart asks for the same page on every display tick.
    if (!mPage.isValid() || sql != mPageSql) {
        mPage = mDatabase.prepare(sql.constData());
        mPageSql = mPage.isValid() ? sql : QByteArray();
    }
    return decodeRecordQuery(mPage, false);
}

std::vector<SampleRecord> RecordStore::indexedPage(std::int64_t lower, std::int64_t upper, bool &used)
{
    used = false;
    if (!mEarliest.isValid())
        mEarliest = mDatabase.prepare(RecordStoreSql::Earliest);
    mEarliest.reset();
    const SqliteStatement::Step step = mEarliest.step();
    if (step == SqliteStatement::Step::Done) {
        used = true;
        return {};
    }
    if (step != SqliteStatement::Step::Row)
        return {};
    const QString earliest = mEarliest.columnText(0);
    const QByteArray earliestText = earliest.toLatin1();
    mEarliest.reset();
    const std::optional<std::int64_t> first = sampleSecond(earliestText.constData(), int(earliestText.size()));
    if (!first)
        return {};
    used = true;

    // Every SDATE is a sample date no earlier than the first, so SECONDS
    // runs from 0 to the last date SQLite handles, and a window of SECONDS
    // is the window of SDATE texts between the dates at its ends.
    const std::int64_t latest = SampleDate::LastSecond - *first;
    if (lower > upper || upper < 0 || lower > latest)
        return {};
    const std::int64_t from = *first + std::max<std::int64_t>(lower, 0);
    const std::int64_t to = *first + std::min(upper, latest);
    if (!mIndexedPage.isValid())
        mIndexedPage = mDatabase.prepare(RecordStoreSql::IndexedPage);
    if (!mIndexedPage.isValid()) {
        used = false;
        return {};
    }
    mIndexedPage.reset();
    mIndexedPage.bindText(1, earliest);
    mIndexedPage.bindText(2, sampleDateText(std::max(from, SampleDate::FirstSecond)));
    mIndexedPage.bindText(3, sampleDateText(to));
    mIndexedPage.bindInt(4, lower);
    mIndexedPage.bindInt(5, upper);
    std::vector<std::int64_t> recorded;
    std::vector<SampleRecord> rows = decodeRecordQuery(mIndexedPage, false, &recorded);
    if (std::is_sorted(recorded.begin(), recorded.end()))
        return rows;
    // The local clock went back during the recording (a change from summer
    // time): SDATE order would alternate between the samples of the first
    // and the repeated hour, and the line would zigzag between them. In the
    // order they were taken each pass is a line of its own.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&recorded](std::size_t a, std::size_t b) { return recorded[a] < recorded[b]; });
    std::vector<SampleRecord> taken;
    taken.reserve(rows.size());
    for (std::size_t index : order)
        taken.push_back(std::move(rows[index]));
    return taken;
}


} // namespace metrolog
