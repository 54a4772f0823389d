#include "mapping/SchemaReflect.h"

#include "db/DB.h"
#include "mapping/TableDefinition.h"
#include "util/MiscTool.h"

#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>

namespace {

// How a field's value stands in SQL: integers "%d", doubles "%.2f", texts as
// a quoted literal. A text field without any value is written as NULL.
QString sqlValue(const RecordFields::Field& field, const void* gadget)
{
    const QVariant value = field.property.readOnGadget(gadget);
    switch (field.kind) {
    case RecordFields::Kind::Integer:
        return QString::number(value.toInt());
    case RecordFields::Kind::Double:
        return QString::asprintf("%.2f", value.toDouble());
    case RecordFields::Kind::Text: {
        const QString text = value.toString();
        return text.isNull() ? QStringLiteral("NULL") : MiscTool::NSString2SQLString(text, true);
    }
    }
    return {};
}

// Why a field's value cannot stand in SQL text, or nothing when it can. A
// double that is not finite would be written as nan or inf, which SQL reads
// as a column name; a NUL would end the statement text where it stands. The
// text itself stays out of the reason: it may be a password.
std::optional<QString> unwritableReason(const RecordFields::Field& field, const void* gadget)
{
    const QVariant value = field.property.readOnGadget(gadget);
    switch (field.kind) {
    case RecordFields::Kind::Integer:
        break;
    case RecordFields::Kind::Double:
        if (!std::isfinite(value.toDouble()))
            return QStringLiteral("is %1, which SQL cannot hold as a number").arg(value.toDouble());
        break;
    case RecordFields::Kind::Text:
        if (value.toString().contains(QChar(u'\0')))
            return QStringLiteral("holds a NUL character, which would cut the statement short");
        break;
    }
    return std::nullopt;
}

// The fields of a record whose values after the key can all be written;
// otherwise nothing, with one log line about the first value that cannot.
std::optional<RecordFields> writableFields(const QMetaObject& record, const void* gadget, const char* method)
{
    std::optional<RecordFields> fields = RecordFields::of(record, method);
    if (!fields)
        return std::nullopt;
    for (qsizetype position = 1; position < fields->size(); ++position) {
        const RecordFields::Field& field = fields->at(position);
        if (const std::optional<QString> reason = unwritableReason(field, gadget)) {
            MiscTool::printMsg("SchemaReflect", QString::fromLatin1(method),
                               QStringLiteral("%1.%2 %3; nothing is written.")
                                   .arg(QLatin1StringView(record.className()), field.name, *reason));
            return std::nullopt;
        }
    }
    return fields;
}

// One text per field after the key, joined by commas.
template <class Piece>
QString joinAfterKey(const RecordFields& fields, Piece piece)
{
    QStringList pieces;
    for (qsizetype position = 1; position < fields.size(); ++position)
        pieces.append(piece(fields.at(position)));
    return pieces.join(QLatin1Char(','));
}

QString nameList(const RecordFields& fields)
{
    return joinAfterKey(fields, [](const RecordFields::Field& field) { return field.name; });
}

QString valueList(const RecordFields& fields, const void* gadget)
{
    return joinAfterKey(fields, [gadget](const RecordFields::Field& field) { return sqlValue(field, gadget); });
}

QVariant readField(const QMetaObject& record, const void* gadget, const char* name)
{
    const int index = record.indexOfProperty(name);
    return index < 0 ? QVariant() : record.property(index).readOnGadget(gadget);
}

// "name=value" for each field after the key, then the WHERE part that picks
// the row by the field named ID. A record with nothing but its key gives nothing.
QString assignmentList(const RecordFields& fields, const QMetaObject& record, const void* gadget)
{
    if (fields.size() < 2)
        return {};
    const QString assignments = joinAfterKey(fields, [gadget](const RecordFields::Field& field) {
        return field.name + QLatin1Char('=') + sqlValue(field, gadget);
    });
    return assignments + QStringLiteral(" WHERE ID=") + QString::number(readField(record, gadget, "ID").toInt());
}

QVariant columnValue(sqlite3_stmt* statement, int column, RecordFields::Kind kind)
{
    switch (kind) {
    case RecordFields::Kind::Integer:
        return sqlite3_column_int(statement, column);
    case RecordFields::Kind::Double:
        // Kept to six decimals, as the value reads when written with "%f".
        return QString::asprintf("%f", sqlite3_column_double(statement, column)).toDouble();
    case RecordFields::Kind::Text: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
    }
    }
    return {};
}

// A MEMBER property skips a write whose value equals the current one, and an
// empty text equals a missing one; so an empty text goes in by way of another.
void writeField(const RecordFields::Field& field, void* gadget, const QVariant& value)
{
    if (field.kind == RecordFields::Kind::Text && !value.isNull() && value.toString().isEmpty())
        field.property.writeOnGadget(gadget, QStringLiteral(" "));
    field.property.writeOnGadget(gadget, value);
}

}  // namespace

QString SchemaReflect::getPropertyType(const QString& attributes)
{
    return attributes.section(QLatin1Char(','), 0, 0);
}

QString SchemaReflect::columnNameList(const QMetaObject& record)
{
    const std::optional<RecordFields> fields = RecordFields::of(record, "getColumnNameList");
    return fields ? nameList(*fields) : QString();
}

QString SchemaReflect::columnValueList(const QMetaObject& record, const void* gadget)
{
    const std::optional<RecordFields> fields = writableFields(record, gadget, "getColumnValueList");
    return fields ? valueList(*fields, gadget) : QString();
}

QString SchemaReflect::updateList(const QMetaObject& record, const void* gadget)
{
    const std::optional<RecordFields> fields = writableFields(record, gadget, "getUpdateStr");
    return fields ? assignmentList(*fields, record, gadget) : QString();
}

QString SchemaReflect::insertStatement(const QString& table, const QMetaObject& record, const void* gadget)
{
    const std::optional<RecordFields> fields = writableFields(record, gadget, "getFullInsertStatement");
    if (!fields)
        return {};
    return QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') + nameList(*fields) + QStringLiteral(") VALUES(") +
           valueList(*fields, gadget) + QLatin1Char(')');
}

QString SchemaReflect::updateStatement(const QString& table, const QMetaObject& record, const void* gadget)
{
    const std::optional<RecordFields> fields = writableFields(record, gadget, "getFullUpdateStatement");
    if (!fields)
        return {};
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignmentList(*fields, record, gadget);
}

QString SchemaReflect::getSelectStatementIncludeWhere(const QString& table, const QString& where)
{
    return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where;
}

QString SchemaReflect::getDeleteStatementIncludeWhere(const QString& table, const QString& where)
{
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where;
}

bool SchemaReflect::readNextRow(sqlite3_stmt* statement, const RecordFields& fields, void* gadget)
{
    if (!statement || sqlite3_step(statement) != SQLITE_ROW)
        return false;
    const int columns = sqlite3_column_count(statement);
    for (int position = 0; position < fields.size() && position < columns; ++position) {
        const RecordFields::Field& field = fields.at(position);
        writeField(field, gadget, columnValue(statement, position, field.kind));
    }
    return true;
}

QString SchemaReflect::getCreateTableSQL(const QString& table)
{
    const QStringList fields = TableDefinition::read(table).fields;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QLatin1Char('(') + fields.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

QString SchemaReflect::getCreateIndexSQL(const QString& table)
{
    const QStringList indexes = TableDefinition::read(table).indexes;
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + table + QStringLiteral("Index ON ") + table +
           QLatin1Char('(') + indexes.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool SchemaReflect::initTable(const QString& table)
{
    return initTable(DB::getDatabase(), table);
}

bool SchemaReflect::initTable(sqlite3* connection, const QString& table)
{
    QString error;
    if (DB::execute(connection, getCreateTableSQL(table), error) != SQLITE_OK) {
        MiscTool::printMsg("SchemaReflect", QStringLiteral("initTable"), QStringLiteral("Create table:") + error);
        return false;
    }
    if (DB::execute(connection, getCreateIndexSQL(table), error) != SQLITE_OK) {
        MiscTool::printMsg("SchemaReflect", QStringLiteral("initTable"), QStringLiteral("Create index:") + error);
        return false;
    }
    return true;
}
