#pragma once

#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QLatin1Char>
#include <QStringList>

namespace metrolog {

// Every column of every row, in insertion order, as text: what "the same
// rows" means for a journal, a recording file and the store.
inline QStringList allRows(SqliteDatabase &database, const char *table = "SampleRecords")
{
    const QByteArray sql = QByteArray("SELECT quote(ID), quote(SDATE), quote(ACDC), quote(DIGITS), "
                                      "quote(UNIT), quote(RANGE), quote(SIGN), quote(MULTIPLY), "
                                      "quote(AUTO) FROM ")
        + table + " ORDER BY rowid;";
    SqliteStatement statement = database.prepare(sql.constData());
    QStringList rows;
    while (statement.step() == SqliteStatement::Step::Row) {
        QStringList columns;
        for (int c = 0; c < 9; ++c)
            columns << statement.columnText(c);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace metrolog
