#include "mapping/BLGeneral.h"

#include "db/DB.h"
#include "util/MiscTool.h"

#include <sqlite3.h>

BLGeneral::BLGeneral(QObject* parent)
    : QObject(parent)
{
}

QString BLGeneral::tableName() const
{
    return m_tableName;
}

void BLGeneral::setTableName(const QString& tableName)
{
    m_tableName = tableName;
}

sqlite3* BLGeneral::connection() const
{
    return m_connection ? m_connection : DB::getDatabase();
}

void BLGeneral::setConnection(sqlite3* connection)
{
    m_connection = connection;
}

bool BLGeneral::remove(const QString& where)
{
    return run(SchemaReflect::getDeleteStatementIncludeWhere(m_tableName, where), "delete");
}

bool BLGeneral::run(const QString& statement, const char* method)
{
    // An empty statement means the record could not be written, which has been reported.
    if (statement.isEmpty())
        return false;
    QString error;
    if (DB::execute(connection(), statement, error) != SQLITE_OK) {
        MiscTool::printMsg(this, QString::fromLatin1(method), error);
        return false;
    }
    return true;
}

SqliteStatement BLGeneral::prepareSelect(const QString& where, const QMetaObject& record)
{
    SqliteStatement statement;
    if (RecordFields::of(record, "select"))
        statement = prepareStatement(connection(), SchemaReflect::getSelectStatementIncludeWhere(m_tableName, where));
    if (!statement)
        MiscTool::printMsg(this, QStringLiteral("select"), QStringLiteral("failed"));
    return statement;
}
