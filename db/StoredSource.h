#pragma once

#include "db/RowSource.h"

#include <QList>

// Rows read once and kept: the result of a statement that must not run again to be read
// again (it changes data, or statements after it may change what it returns).
class StoredSource final : public RowSource
{
public:
    StoredSource(const QStringList& columns, QList<RowPage> pages);
    ~StoredSource() override;

    QStringList columns() const override;
    Outcome readPage(qint64 page, RowPage& rows) override;
    CountProgress countMore(int budget) override;
    // Stored rows keep only their shown values, and come without a statement: none.
    Outcome readWholeRows(qint64 first, qint64 count, const RowHandler& onRow) override;
    void suspend() override;

private:
    QStringList m_columns;
    QList<RowPage> m_pages;  // page after page, each of kPageRows rows but the last
    qint64 m_rows = 0;
};
