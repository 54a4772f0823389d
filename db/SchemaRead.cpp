#include "db/SchemaRead.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"

#include <QByteArray>
#include <QHash>

#include <sqlite3.h>

namespace {

using Relation = SchemaSnapshot::Relation;
using Column = SchemaSnapshot::Column;

// The objects of a database (%1 its name as an identifier, %2 as a string) that are the
// user's: the shadow tables in which a virtual table keeps its data, "sqlite_sequence" and
// the indexes SQLite made itself (which have no statement) are left out, as the table pop-up
// leaves them out.
constexpr const char* kObjectsSql =
    "SELECT type, name, tbl_name, sql FROM %1.sqlite_schema "
    "WHERE type IN ('table', 'view', 'index', 'trigger') AND sql IS NOT NULL AND name <> 'sqlite_sequence' "
    "AND name NOT IN (SELECT name FROM pragma_table_list WHERE schema = %2 AND type = 'shadow') "
    "ORDER BY name COLLATE NOCASE, name";

// The files attached to the connection, in the order attached.
constexpr const char* kAttachedSql = "SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp') ORDER BY seq";


// What is read of each relation: the columns a pragma gives, first with every relation at
// once (the catalog joined with the pragma), then, when that fails, relation by relation.
struct PragmaRead
{
    const char* pragma;
    const char* columns;  // of the pragma's rows, as the reader takes them
    const char* relations;  // the condition on the catalog's rows (m) of the relations it applies to
    // Whether it reads the columns themselves (of tables and views), rather than marks on them.
    bool describesColumns;
    bool (*appliesTo)(const Relation& relation);
    void (*take)(Relation& relation, sqlite3_stmt* statement);
};

QString textAt(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column)) : QString();
}

void takeColumn(Relation& relation, sqlite3_stmt* statement)
{
    Column column;
    column.name = textAt(statement, 1);
    column.type = textAt(statement, 2);
    column.notNull = sqlite3_column_int(statement, 3) != 0;
    column.primaryKey = sqlite3_column_int(statement, 4);
    const int hidden = sqlite3_column_int(statement, 5);
    column.hidden = hidden >= 1 && hidden <= 3 ? Column::Hidden(hidden) : Column::Hidden::No;
    relation.columns.append(std::move(column));
}

void takeForeignKey(Relation& relation, sqlite3_stmt* statement)
{
    const QString from = textAt(statement, 1);
    for (Column& column : relation.columns) {
        // A column in several keys shows the first.
        if (column.name == from && column.foreignTable.isEmpty()) {
            column.foreignTable = textAt(statement, 2);
            column.foreignColumn = textAt(statement, 3);
            return;
        }
    }
}

bool always(const Relation&)
{
    return true;
}

// A foreign key is written with REFERENCES: a table whose statement does not say it has none.
bool mayReferToOthers(const Relation& relation)
{
    return relation.sql.contains(QLatin1StringView("REFERENCES"), Qt::CaseInsensitive);
}

constexpr PragmaRead kColumns{"pragma_table_xinfo", "p.name, p.type, p.\"notnull\", p.pk, p.hidden",
                              "m.type IN ('table', 'view')", true, &always, &takeColumn};
constexpr PragmaRead kForeignKeys{"pragma_foreign_key_list", "p.\"from\", p.\"table\", p.\"to\"",
                                  "m.type = 'table' AND instr(upper(m.sql), 'REFERENCES') > 0", false, &mayReferToOthers,
                                  &takeForeignKey};

// A failure that one relation's statement may cause; any other (a stop, a lock) ends the read.
bool failsForOneRelation(int code)
{
    return (code & 0xff) == SQLITE_ERROR;
}

class Reader final
{
public:
    Reader(sqlite3* connection, SchemaSnapshot& snapshot, const QString& schema)
        : m_connection(connection), m_snapshot(snapshot), m_schemaName(DB::quoteIdentifier(schema)),
          m_schemaText(DB::quoteText(schema))
    {
    }

    int read(QString& message)
    {
        int code = readObjects();
        if (code == SQLITE_OK)
            code = readAll(kColumns);
        if (code == SQLITE_OK)
            code = readAll(kForeignKeys);
        if (code == SQLITE_OK)
            code = readIndexColumns();
        if (code != SQLITE_OK && TableInfo::lastReadFailure(m_connection, message) == SQLITE_OK)
            message = QString::fromUtf8(sqlite3_errstr(code));
        return code;
    }

private:
    int failure() const
    {
        const int code = m_connection ? sqlite3_extended_errcode(m_connection) : SQLITE_MISUSE;
        const int primary = code & 0xff;
        return primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE ? SQLITE_ERROR : code;
    }

    int readObjects()
    {
        const SqliteStatement statement =
            prepareStatement(m_connection, QString::fromLatin1(kObjectsSql).arg(m_schemaName, m_schemaText));
        if (!statement)
            return failure();
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
            takeObject(statement.get());
        if (result != SQLITE_DONE)
            return failure();
        linkToRelations(m_snapshot.indexes, &Relation::indexes);
        linkToRelations(m_snapshot.triggers, &Relation::triggers);
        return SQLITE_OK;
    }

    void takeObject(sqlite3_stmt* statement)
    {
        const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        SchemaSnapshot::Object object{textAt(statement, 1), textAt(statement, 2), textAt(statement, 3), {}, {}};
        if (type == "table" || type == "view") {
            QList<Relation>& list = type == "table" ? m_snapshot.tables : m_snapshot.views;
            Relation relation;
            static_cast<SchemaSnapshot::Object&>(relation) = std::move(object);
            list.append(std::move(relation));
        } else if (type == "index") {
            m_snapshot.indexes.append(std::move(object));
        } else {
            m_snapshot.triggers.append(std::move(object));
        }
    }

    void linkToRelations(const QList<SchemaSnapshot::Object>& objects, QList<qsizetype> Relation::*list)
    {
        indexRelations();
        for (qsizetype position = 0; position < objects.size(); ++position) {
            if (Relation* relation = m_byName.value(objects[position].table))
                (relation->*list).append(position);
        }
    }

    void indexRelations()
    {
        if (!m_byName.isEmpty())
            return;
        for (QList<Relation>* list : {&m_snapshot.tables, &m_snapshot.views}) {
            for (Relation& relation : *list)
                m_byName.insert(relation.name, &relation);
        }
    }

    int readIndexColumns()
    {
        if (m_snapshot.indexes.isEmpty())
            return SQLITE_OK;
        QHash<QString, SchemaSnapshot::Object*> byName;
        for (SchemaSnapshot::Object& index : m_snapshot.indexes)
            byName.insert(index.name, &index);
        const SqliteStatement statement = prepareStatement(
            m_connection, QStringLiteral("SELECT m.name, p.name FROM %1.sqlite_schema AS m, pragma_index_info(m.name, %2) AS p "
                                         "WHERE m.type = 'index' AND m.sql IS NOT NULL ORDER BY m.rowid, p.seqno")
                              .arg(m_schemaName, m_schemaText));
        if (!statement)
            return failure();
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (SchemaSnapshot::Object* index = byName.value(textAt(statement.get(), 0)))
                index->indexedColumns.append(textAt(statement.get(), 1));
        }
        // The columns are a detail: an index SQLite cannot describe is listed without them.
        const int code = result == SQLITE_DONE ? SQLITE_OK : failure();
        return failsForOneRelation(code) ? SQLITE_OK : code;
    }

    // Every relation at once; relation by relation when one of them fails the whole.
    int readAll(const PragmaRead& what)
    {
        const QString sql = QStringLiteral("SELECT m.name, %1 FROM %4.sqlite_schema AS m, %2(m.name, %5) AS p "
                                           "WHERE %3")
                                .arg(QLatin1StringView(what.columns), QLatin1StringView(what.pragma),
                                     QLatin1StringView(what.relations), m_schemaName, m_schemaText);
        const SqliteStatement statement = prepareStatement(m_connection, sql);
        if (!statement)
            return failure();
        QByteArray shownName;
        Relation* relation = nullptr;
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
            // The rows of one relation come together: its name is looked up once.
            const QByteArrayView name(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)),
                                      sqlite3_column_bytes(statement.get(), 0));
            if (name != shownName || shownName.isNull()) {
                shownName = name.toByteArray();
                relation = m_byName.value(QString::fromUtf8(shownName));
            }
            if (relation)
                what.take(*relation, statement.get());
        }
        if (result == SQLITE_DONE)
            return SQLITE_OK;
        const int code = failure();
        return failsForOneRelation(code) ? readEach(what) : code;
    }

    int readEach(const PragmaRead& what)
    {
        const QString sql = QStringLiteral("SELECT ?1, %1 FROM %2(?1, %3) AS p")
                                .arg(QLatin1StringView(what.columns), QLatin1StringView(what.pragma), m_schemaText);
        const SqliteStatement statement = prepareStatement(m_connection, sql);
        if (!statement)
            return failure();
        for (QList<Relation>* list : {&m_snapshot.tables, &m_snapshot.views}) {
            if (list == &m_snapshot.views && !what.describesColumns)
                continue;
            for (Relation& relation : *list) {
                if (const int code = readOne(statement.get(), what, relation); code != SQLITE_OK)
                    return code;
            }
        }
        return SQLITE_OK;
    }

    int readOne(sqlite3_stmt* statement, const PragmaRead& what, Relation& relation)
    {
        if (what.describesColumns)
            relation.columns.clear();  // what the joined read gave before it failed
        else if (!relation.columnsRead)
            return SQLITE_OK;  // nothing to mark
        if (!what.appliesTo(relation))
            return SQLITE_OK;
        sqlite3_reset(statement);
        const QByteArray name = relation.name.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW)
            what.take(relation, statement);
        if (result == SQLITE_DONE)
            return SQLITE_OK;
        const int code = failure();
        if (!failsForOneRelation(code))
            return code;
        // This relation's failure: it is listed without what could not be read.
        if (what.describesColumns) {
            relation.columns.clear();
            relation.columnsRead = false;
        }
        return SQLITE_OK;
    }

    sqlite3* m_connection;
    SchemaSnapshot& m_snapshot;
    QHash<QString, Relation*> m_byName;  // into the snapshot's lists, which no longer grow
    QString m_schemaName;  // the database read, as an identifier
    QString m_schemaText;  // and as a string
};

QStringList attachedSchemas(sqlite3* connection)
{
    QStringList names;
    const SqliteStatement statement = prepareStatement(connection, QString::fromLatin1(kAttachedSql));
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        names.append(textAt(statement.get(), 0));
    return names;
}

// The objects of an attached file join the list under "schema.name", as the pop-up names
// them; an index's or trigger's place in its relation's list moves with the lists it joins.
void addAttached(SchemaSnapshot& snapshot, SchemaSnapshot&& attached, const QString& schema)
{
    const QString prefix = schema + u'.';
    const auto qualify = [&prefix, &schema](SchemaSnapshot::Object& object) {
        object.name.prepend(prefix);
        object.table.prepend(prefix);
        object.schema = schema;
    };
    const qsizetype indexesBefore = snapshot.indexes.size();
    const qsizetype triggersBefore = snapshot.triggers.size();
    for (QList<Relation>* list : {&attached.tables, &attached.views}) {
        for (Relation& relation : *list) {
            qualify(relation);
            for (qsizetype& position : relation.indexes)
                position += indexesBefore;
            for (qsizetype& position : relation.triggers)
                position += triggersBefore;
        }
    }
    for (QList<SchemaSnapshot::Object>* list : {&attached.indexes, &attached.triggers}) {
        for (SchemaSnapshot::Object& object : *list)
            qualify(object);
    }
    snapshot.tables.append(std::move(attached.tables));
    snapshot.views.append(std::move(attached.views));
    snapshot.indexes.append(std::move(attached.indexes));
    snapshot.triggers.append(std::move(attached.triggers));
}

}  // namespace

int SchemaRead::read(sqlite3* connection, SchemaSnapshot& snapshot, QString& message)
{
    snapshot = SchemaSnapshot();
    int code = Reader(connection, snapshot, QStringLiteral("main")).read(message);
    for (const QString& schema : code == SQLITE_OK ? attachedSchemas(connection) : QStringList()) {
        SchemaSnapshot attached;
        code = Reader(connection, attached, schema).read(message);
        if (code != SQLITE_OK && !failsForOneRelation(code))
            break;  // a stop or a lock ends the whole read
        if (code == SQLITE_OK)
            addAttached(snapshot, std::move(attached), schema);
        code = SQLITE_OK;  // a file that cannot be read is left out; the others are listed
    }
    if (code != SQLITE_OK)
        snapshot = SchemaSnapshot();
    return code;
}
