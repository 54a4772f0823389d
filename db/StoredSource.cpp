#include "db/StoredSource.h"

#include <sqlite3.h>

StoredSource::StoredSource(const QStringList& columns, QList<RowPage> pages)
    : RowSource(nullptr), m_columns(columns), m_pages(std::move(pages))
{
    for (const RowPage& page : m_pages)
        m_rows += page.rowCount();
}

StoredSource::~StoredSource() = default;

QStringList StoredSource::columns() const
{
    return m_columns;
}

RowSource::Outcome StoredSource::readPage(qint64 page, RowPage& rows)
{
    if (page >= 0 && page < m_pages.size()) {
        rows = m_pages[page];
    } else {
        rows.first = page * kPageRows;
        rows.columnCount = int(m_columns.size());
    }
    return {SQLITE_DONE, {}};
}

RowSource::CountProgress StoredSource::countMore(int)
{
    return {m_rows, true, {SQLITE_DONE, {}}};
}

RowSource::Outcome StoredSource::readWholeRows(qint64, qint64, const RowHandler&)
{
    return {SQLITE_MISUSE, QStringLiteral("this result was read once and kept; run it again to copy it")};
}

void StoredSource::suspend()
{
    // Nothing is read from the file any more.
}
