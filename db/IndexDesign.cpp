#include "db/IndexDesign.h"

#include "db/DB.h"

#include <QStringList>

QString IndexDesign::statement() const
{
    QStringList terms;
    for (const Part& part : parts) {
        QString term = DB::quoteIdentifierIfNeeded(part.column);
        if (!part.collate.trimmed().isEmpty())
            term += QStringLiteral(" COLLATE ") + part.collate.trimmed();
        if (part.descending)
            term += QStringLiteral(" DESC");
        terms.append(term);
    }
    QString sql = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") +
                  DB::quoteIdentifierIfNeeded(name) + QStringLiteral(" ON ") + DB::quoteIdentifierIfNeeded(table) +
                  QStringLiteral(" (") + terms.join(QStringLiteral(", ")) + u')';
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where.trimmed();
    return sql;
}
