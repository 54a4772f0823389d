#include "db/QueryRows.h"

#include "db/DB.h"
#include "db/SqlText.h"

QueryRows QueryRows::of(const QString& sql, qsizetype columnCount)
{
    QueryRows rows;
    const QString statement = SqlText::firstStatement(sql);
    for (qsizetype column = 0; column < columnCount; ++column)
        rows.positions.append(QStringLiteral("c%1").arg(column + 1));
    // The query sees the name too: it must be one it does not use.
    QString name = QStringLiteral("query rows");
    while (statement.contains(name, Qt::CaseInsensitive))
        name += QLatin1Char('_');
    rows.name = DB::quoteIdentifier(name);
    // The query on lines of its own, so that a comment at its end ends before what follows.
    rows.with = QStringLiteral("WITH ") + rows.name + QLatin1Char('(') + DB::quoteIdentifierList(rows.positions) +
                QStringLiteral(") AS (\n") + statement + QStringLiteral("\n) ");
    return rows;
}
