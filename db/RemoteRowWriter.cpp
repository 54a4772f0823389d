#include "db/RemoteRowWriter.h"

#include "db/DB.h"
#include "util/Localizer.h"

#include <QStringList>

RemoteDatabase::Outcome RemoteRowWriter::setValue(RemoteDatabase& database, const QString& table,
                                                  const QString& rowidName, qint64 rowid, const QString& column,
                                                  const StoredValue& value)
{
    qint64 changed = 0;
    RemoteDatabase::Outcome outcome =
        database.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                          .arg(DB::quoteIdentifier(table), DB::quoteIdentifier(column), rowidName),
                      {value, StoredValue::ofInteger(rowid)}, changed);
    if (outcome.ok() && changed == 0)
        outcome = {RemoteDatabase::Outcome::Kind::Failed, Localizer::text("RemoteRowGone")};
    return outcome;
}

RemoteDatabase::Outcome RemoteRowWriter::deleteRows(RemoteDatabase& database, const QString& table,
                                                    const QString& rowidName, const QList<qint64>& rowids,
                                                    qint64& deleted)
{
    QStringList numbers;
    numbers.reserve(rowids.size());
    for (const qint64 rowid : rowids)
        numbers.append(QString::number(rowid));
    const QByteArray list = '[' + numbers.join(u',').toLatin1() + ']';
    return database.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT value FROM json_each(?))")
                             .arg(DB::quoteIdentifier(table), rowidName),
                         {StoredValue::ofText(list)}, deleted);
}
