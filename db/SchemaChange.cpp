#include "db/SchemaChange.h"

#include "db/DB.h"
#include "db/SqlTokens.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"
#include "util/Localizer.h"

#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace {

QString quoted(const QString& name)
{
    return DB::quoteIdentifierIfNeeded(name);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qint64 pragmaValue(sqlite3* connection, const char* pragma)
{
    SqliteStatement statement = prepareStatement(connection, QString::fromLatin1(pragma));
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : -1;
}

// A new column that ALTER TABLE ADD COLUMN takes: see SQLite's restrictions on it.
bool addable(const ColumnDesign& column)
{
    const QString value = column.defaultValue.trimmed();
    const bool nullDefault = value.isEmpty() || value.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0;
    return column.primaryKey == 0 && !column.unique && !column.isStoredGenerated() && !(column.notNull && nullDefault) &&
           !value.startsWith(u'(') && !value.startsWith(QStringLiteral("CURRENT_"), Qt::CaseInsensitive) &&
           (column.foreignKey.trimmed().isEmpty() || nullDefault) && column.otherClauses.isEmpty();
}

void appendOnce(QList<SchemaDependent>& list, const SchemaDependent& dependent)
{
    if (!list.contains(dependent))
        list.append(dependent);
}

QString dependentText(const QList<SchemaDependent>& dependents)
{
    QStringList names;
    for (const SchemaDependent& dependent : dependents)
        names.append(dependent.type + u' ' + dependent.name);
    return names.join(QStringLiteral(", "));
}

}  // namespace

bool SchemaChange::Context::nameTaken(const QString& name) const
{
    return object(name) != nullptr;
}

const SchemaObject* SchemaChange::Context::object(const QString& name) const
{
    for (const SchemaObject& candidate : objects) {
        if (sameName(candidate.name, name))
            return &candidate;
    }
    return nullptr;
}

std::optional<SchemaChange::Context> SchemaChange::readContext(sqlite3* connection, const QString& table, QString& message)
{
    Context context;
    SqliteStatement objects = prepareStatement(
        connection, QStringLiteral("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema ORDER BY rowid"));
    if (!objects) {
        message = QString::fromUtf8(sqlite3_errmsg(connection));
        return std::nullopt;
    }
    int step;
    while ((step = sqlite3_step(objects.get())) == SQLITE_ROW) {
        context.objects.append({columnValue(objects.get(), 0).toString(), columnValue(objects.get(), 1).toString(),
                                columnValue(objects.get(), 2).toString(), columnValue(objects.get(), 3).toString()});
    }
    if (step != SQLITE_DONE) {
        message = QString::fromUtf8(sqlite3_errmsg(connection));
        return std::nullopt;
    }
    objects.reset();
    context.foreignKeys = pragmaValue(connection, "PRAGMA foreign_keys") == 1;
    context.legacyAlterTable = pragmaValue(connection, "PRAGMA legacy_alter_table") == 1;
    context.schemaVersion = pragmaValue(connection, "PRAGMA schema_version");
    const SchemaObject* named = table.isEmpty() ? nullptr : context.object(table);
    if (!table.isEmpty() && !named) {
        message = Localizer::text("NoSuchSchemaObject").arg(table);
        return std::nullopt;
    }
    if (!named || named->type != u"table")
        return context;
    context.design = TableDesign::read(connection, named->name, message);
    if (!context.design)
        return std::nullopt;
    SqliteStatement children = prepareStatement(
        connection, QStringLiteral("SELECT m.name, f.\"from\", coalesce(f.\"to\", '') FROM sqlite_schema AS m, "
                                   "pragma_foreign_key_list(m.name) AS f WHERE m.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE"));
    if (children) {
        bindValue(children.get(), 1, context.design->name);
        while (sqlite3_step(children.get()) == SQLITE_ROW)
            context.children.append({columnValue(children.get(), 0).toString(), columnValue(children.get(), 1).toString(),
                                     columnValue(children.get(), 2).toString()});
    }
    return context;
}

QString SchemaChange::validate(const TableDesign& design)
{
    if (design.name.trimmed().isEmpty())
        return Localizer::text("TableNeedsName");
    if (design.columns.isEmpty())
        return Localizer::text("TableNeedsColumn");
    QStringList seen;
    for (const ColumnDesign& column : design.columns) {
        if (column.name.trimmed().isEmpty())
            return Localizer::text("ColumnNeedsName");
        if (std::any_of(seen.begin(), seen.end(), [&column](const QString& name) { return sameName(name, column.name); }))
            return Localizer::text("ColumnNameTwice").arg(column.name);
        seen.append(column.name);
        if (design.strict && !column.type.trimmed().isEmpty() &&
            !TableDesign::strictTypes().contains(column.type.trimmed(), Qt::CaseInsensitive))
            return Localizer::text("StrictTypeNotAllowed").arg(column.name, TableDesign::strictTypes().join(QStringLiteral(", ")));
        if (design.strict && column.type.trimmed().isEmpty())
            return Localizer::text("StrictNeedsType").arg(column.name);
        if (column.autoincrement && (design.rowidAlias() < 0 || design.columns[design.rowidAlias()].name != column.name))
            return Localizer::text("AutoincrementNeedsIntegerKey").arg(column.name);
    }
    if (design.withoutRowid && design.primaryKeyColumns() == 0 &&
        !std::any_of(design.constraints.begin(), design.constraints.end(),
                     [](const QString& constraint) { return constraint.contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive); }))
        return Localizer::text("WithoutRowidNeedsKey");
    return QString();
}

SchemaChange::Plan SchemaChange::createTable(const TableDesign& design, const Context& context)
{
    Plan plan;
    plan.refusal = validate(design);
    if (plan.refusal.isEmpty() && context.nameTaken(design.name))
        plan.refusal = Localizer::text("SchemaNameTaken").arg(design.name);
    if (!plan.ok())
        return plan;
    plan.script.transaction = false;
    plan.script.body.append(design.createStatement());
    return plan;
}

SchemaChange::Plan SchemaChange::modifyTable(const Context& context, const TableDesign& target)
{
    Plan plan;
    if (!context.design) {
        plan.refusal = Localizer::text("TableNotRead");
        return plan;
    }
    const TableDesign& original = *context.design;
    plan.refusal = validate(target);
    if (plan.refusal.isEmpty() && !sameName(target.name, original.name) && context.nameTaken(target.name))
        plan.refusal = Localizer::text("SchemaNameTaken").arg(target.name);
    if (!plan.ok())
        return plan;
    plan = alterCanDo(original, target, context) ? alter(original, target) : rebuild(context, target);
    plan.script.schemaVersion = context.schemaVersion;
    plan.script.foreignKeys = context.foreignKeys ? 1 : 0;
    return plan;
}

bool SchemaChange::alterCanDo(const TableDesign& original, const TableDesign& target, const Context& context)
{
    if (original.withoutRowid != target.withoutRowid || original.strict != target.strict ||
        original.constraints != target.constraints || target.columns.size() < original.columns.size())
        return false;
    for (int place = 0; place < original.columns.size(); ++place) {
        const ColumnDesign& kept = target.columns[place];
        if (kept.original != original.columns[place].name || !kept.sameDefinition(original.columns[place]))
            return false;
        // A rename onto the name of a column still there would need two steps.
        if (!sameName(kept.name, kept.original) && original.indexOf(kept.name) >= 0)
            return false;
    }
    for (int place = int(original.columns.size()); place < target.columns.size(); ++place) {
        const ColumnDesign& added = target.columns[place];
        if (!added.original.isEmpty() || !addable(added) || original.indexOf(added.name) >= 0)
            return false;
        if (context.foreignKeys && !added.foreignKey.trimmed().isEmpty() && !added.defaultValue.trimmed().isEmpty())
            return false;
    }
    return true;
}

SchemaChange::Plan SchemaChange::alter(const TableDesign& original, const TableDesign& target)
{
    Plan plan;
    QStringList& body = plan.script.body;
    const QString table = quoted(original.name);
    for (int place = 0; place < original.columns.size(); ++place) {
        const ColumnDesign& column = target.columns[place];
        if (column.name != column.original)
            body.append(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, quoted(column.original), quoted(column.name)));
    }
    for (int place = int(original.columns.size()); place < target.columns.size(); ++place)
        body.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, target.columnDefinition(target.columns[place])));
    if (target.name != original.name)
        body.append(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, quoted(target.name)));
    return plan;
}

QList<SchemaDependent> SchemaChange::dependentsOfDroppedColumns(const Context& context, const TableDesign& target,
                                                                const QStringList& dropped)
{
    const TableDesign& original = *context.design;
    QList<SchemaDependent> dependents;
    for (const QString& column : dropped) {
        for (const SchemaObject& object : context.objects) {
            if (object.sql.isEmpty() || object.type == u"table")
                continue;
            const bool ownObject = sameName(object.table, original.name) && object.type != u"view";
            const bool names = SqlTokens::mentions(object.sql, column) &&
                               (ownObject || SqlTokens::mentions(object.sql, original.name));
            if (names)
                appendOnce(dependents, {object.type, object.name, true});
        }
        for (const QString& constraint : original.constraints) {
            if (target.constraints.contains(constraint) && SqlTokens::mentions(constraint, column))
                appendOnce(dependents, {QStringLiteral("constraint"), constraint, true});
        }
        const int place = original.indexOf(column);
        const bool inKey = place >= 0 && original.columns[place].primaryKey > 0;
        for (const Context::ChildKey& child : context.children) {
            if (sameName(child.table, original.name))
                continue;
            if (sameName(child.parentColumn, column) || (child.parentColumn.isEmpty() && inKey))
                appendOnce(dependents, {QStringLiteral("foreign key"), child.table + u'.' + child.column, false});
        }
    }
    return dependents;
}

QString SchemaChange::freeName(const Context& context, const QString& base)
{
    QString name = base;
    for (int suffix = 2; context.nameTaken(name); ++suffix)
        name = base + QString::number(suffix);
    return name;
}

SchemaChange::Plan SchemaChange::rebuild(const Context& context, const TableDesign& target)
{
    const TableDesign& original = *context.design;
    Plan plan;
    plan.rebuild = true;
    QStringList dropped;
    for (const ColumnDesign& column : original.columns) {
        if (std::none_of(target.columns.begin(), target.columns.end(),
                         [&column](const ColumnDesign& kept) { return kept.original == column.name; }))
            dropped.append(column.name);
    }
    plan.dependents = dependentsOfDroppedColumns(context, target, dropped);
    const QList<SchemaDependent> blocking = [&plan] {
        QList<SchemaDependent> list;
        std::copy_if(plan.dependents.begin(), plan.dependents.end(), std::back_inserter(list),
                     [](const SchemaDependent& d) { return !d.droppable; });
        return list;
    }();
    if (!blocking.isEmpty()) {
        plan.refusal = Localizer::text("DependentsBlockChange").arg(dependentText(blocking));
        return plan;
    }

    // The new table is made with the file's names for the columns it keeps; they are renamed
    // once it has taken the old one's place, so that SQLite carries the renames into the
    // indexes, triggers, views and keys that use them.
    TableDesign made = target;
    made.name = freeName(context, original.name + QStringLiteral("_new"));
    QList<QPair<QString, QString>> renames;
    for (ColumnDesign& column : made.columns) {
        if (column.original.isEmpty())
            continue;
        if (column.name != column.original)
            renames.append({column.original, column.name});
        column.name = column.original;
    }
    for (const ColumnDesign& column : made.columns) {
        const bool clash = std::count_if(made.columns.begin(), made.columns.end(),
                                         [&column](const ColumnDesign& other) { return sameName(other.name, column.name); }) > 1;
        if (clash) {
            plan.refusal = Localizer::text("RenameAndAddClash").arg(column.name);
            return plan;
        }
    }
    for (const auto& [from, to] : renames) {
        if (!sameName(from, to) && made.indexOf(to) >= 0) {
            plan.refusal = Localizer::text("RenameOntoColumn").arg(from, to);
            return plan;
        }
    }
    for (const SchemaDependent& dependent : plan.dependents) {
        if (dependent.type == u"constraint")
            made.constraints.removeAll(dependent.name);
    }

    // The rows: every stored column the new table keeps, and the rowid where both tables have one.
    QStringList copied;
    for (const ColumnDesign& column : made.columns) {
        if (!column.original.isEmpty() && !column.isGenerated() && !column.hidden)
            copied.append(quoted(column.name));
    }
    const int alias = made.rowidAlias();
    if (!original.withoutRowid && !made.withoutRowid && (alias < 0 || made.columns[alias].original.isEmpty())) {
        QStringList names;
        for (const ColumnDesign& column : original.columns)
            names.append(column.name);
        for (const ColumnDesign& column : made.columns)
            names.append(column.name);
        const QString rowid = TableInfo::rowidName(names);
        if (!rowid.isEmpty())
            copied.prepend(rowid);
    }

    SchemaScript& script = plan.script;
    if (context.foreignKeys) {
        script.before.append(QStringLiteral("PRAGMA foreign_keys = OFF"));
        script.after.append(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    QStringList& body = script.body;
    auto droppedObject = [&plan](const SchemaObject& object) {
        return plan.dependents.contains(SchemaDependent{object.type, object.name, true});
    };
    for (const SchemaObject& object : context.objects) {
        if (droppedObject(object) && !sameName(object.table, original.name))
            body.append(QStringLiteral("DROP %1 %2").arg(object.type.toUpper(), quoted(object.name)));
        else if (droppedObject(object) && object.type == u"view")
            body.append(QStringLiteral("DROP VIEW %1").arg(quoted(object.name)));
    }
    const QString table = quoted(original.name);
    const QString newTable = quoted(made.name);
    body.append(made.createStatement());
    if (!copied.isEmpty()) {
        const QString columns = copied.join(QStringLiteral(", "));
        body.append(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(newTable, columns, table));
    }
    const bool keepsCounter = std::any_of(original.columns.begin(), original.columns.end(), [](const ColumnDesign& c) { return c.autoincrement; }) &&
                              std::any_of(made.columns.begin(), made.columns.end(), [](const ColumnDesign& c) { return c.autoincrement; });
    if (keepsCounter) {
        body.append(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = %1").arg(DB::quoteText(made.name)));
        body.append(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT %1, seq FROM sqlite_sequence WHERE name = %2")
                        .arg(DB::quoteText(made.name), DB::quoteText(original.name)));
    }
    body.append(QStringLiteral("DROP TABLE %1").arg(table));
    if (!context.legacyAlterTable)
        body.append(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    body.append(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(newTable, table));
    if (!context.legacyAlterTable)
        body.append(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    for (const SchemaObject& object : context.objects) {
        if ((object.type == u"index" || object.type == u"trigger") && sameName(object.table, original.name) &&
            !object.sql.isEmpty() && !droppedObject(object))
            body.append(object.sql);
    }
    for (const auto& [from, to] : renames)
        body.append(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, quoted(from), quoted(to)));
    if (target.name != original.name)
        body.append(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, quoted(target.name)));
    for (const SchemaObject& object : context.objects) {
        if (object.type == u"view" && !droppedObject(object) && SqlTokens::mentions(object.sql, original.name))
            body.append(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(object.name)));
    }
    // The keys the change can break: the table's own, and those of the tables whose keys
    // name it. Violations elsewhere in the file are none of this change's business.
    if (context.foreignKeys) {
        QStringList checked{target.name};
        for (const Context::ChildKey& child : context.children) {
            if (!sameName(child.table, original.name) &&
                std::none_of(checked.begin(), checked.end(), [&child](const QString& name) { return sameName(name, child.table); }))
                checked.append(child.table);
        }
        for (const QString& name : checked)
            body.append(QStringLiteral("%1(%2)").arg(QString::fromLatin1(SchemaScript::kForeignKeyCheck), quoted(name)));
    }
    return plan;
}

SchemaChange::Plan SchemaChange::createIndex(const IndexDesign& index, const Context& context)
{
    Plan plan;
    if (index.name.trimmed().isEmpty())
        plan.refusal = Localizer::text("IndexNeedsName");
    else if (index.parts.isEmpty())
        plan.refusal = Localizer::text("IndexNeedsColumn");
    else if (context.nameTaken(index.name))
        plan.refusal = Localizer::text("SchemaNameTaken").arg(index.name);
    if (!plan.ok())
        return plan;
    plan.script.transaction = false;
    plan.script.body.append(index.statement());
    return plan;
}

SchemaChange::Plan SchemaChange::createView(const QString& name, const QString& select, const Context& context)
{
    Plan plan;
    QString query = select.trimmed();
    while (query.endsWith(u';'))
        query = query.chopped(1).trimmed();
    if (name.trimmed().isEmpty())
        plan.refusal = Localizer::text("ViewNeedsName");
    else if (query.isEmpty())
        plan.refusal = Localizer::text("ViewNeedsQuery");
    else if (context.nameTaken(name))
        plan.refusal = Localizer::text("SchemaNameTaken").arg(name);
    if (!plan.ok())
        return plan;
    plan.script.transaction = false;
    plan.script.body.append(QStringLiteral("CREATE VIEW %1 AS\n%2").arg(quoted(name), query));
    return plan;
}

SchemaChange::Plan SchemaChange::drop(const Context& context, const QString& type, const QString& name)
{
    Plan plan;
    const SchemaObject* object = context.object(name);
    if (!object || object->type != type) {
        plan.refusal = Localizer::text("NoSuchSchemaObject").arg(name);
        return plan;
    }
    for (const SchemaObject& other : context.objects) {
        if (other.name == object->name || other.sql.isEmpty())
            continue;
        const bool goesWith = type == u"table" && sameName(other.table, object->name) && other.type != u"view";
        if (goesWith || (other.type != u"index" && SqlTokens::mentions(other.sql, object->name)))
            appendOnce(plan.dependents, {other.type, other.name, true});
    }
    for (const Context::ChildKey& child : context.children) {
        if (!sameName(child.table, object->name))
            appendOnce(plan.dependents, {QStringLiteral("foreign key"), child.table + u'.' + child.column, true});
    }
    plan.script.schemaVersion = context.schemaVersion;
    // With foreign keys on, DROP TABLE deletes the table's rows first, and the children's
    // ON DELETE actions would fire on their rows: the keys are switched off around it, so
    // that no child row changes.
    const bool hasChildren = std::any_of(context.children.begin(), context.children.end(),
                                         [&object](const Context::ChildKey& child) { return !sameName(child.table, object->name); });
    if (type == u"table" && context.foreignKeys && hasChildren) {
        plan.script.before.append(QStringLiteral("PRAGMA foreign_keys = OFF"));
        plan.script.after.append(QStringLiteral("PRAGMA foreign_keys = ON"));
        plan.script.foreignKeys = 1;
    }
    plan.script.body.append(QStringLiteral("DROP %1 %2").arg(type.toUpper(), quoted(object->name)));
    return plan;
}

QString SchemaChange::renamedStatement(const QString& sql, const QString& newName)
{
    // CREATE [UNIQUE|TEMP] INDEX|VIEW|TRIGGER [IF NOT EXISTS] [schema.]name …: the name is the
    // first name after the object's keyword and its IF NOT EXISTS.
    const QList<SqlTokens::Token> tokens = SqlTokens::split(sql);
    qsizetype at = 0;
    while (at < tokens.size() && !(tokens[at].is(u"INDEX") || tokens[at].is(u"VIEW") || tokens[at].is(u"TRIGGER")))
        ++at;
    ++at;
    if (at + 2 < tokens.size() && tokens[at].is(u"IF"))
        at += 3;
    if (at + 2 < tokens.size() && tokens[at + 1].isSymbol(u'.'))
        at += 2;
    if (at >= tokens.size())
        return QString();
    return sql.left(tokens[at].begin) + quoted(newName) + sql.mid(tokens[at].end);
}

SchemaChange::Plan SchemaChange::rename(const Context& context, const QString& type, const QString& name, const QString& newName)
{
    Plan plan;
    const SchemaObject* object = context.object(name);
    if (!object || object->type != type) {
        plan.refusal = Localizer::text("NoSuchSchemaObject").arg(name);
        return plan;
    }
    if (newName.trimmed().isEmpty() || newName == object->name) {
        plan.refusal = Localizer::text("RenameNeedsNewName");
        return plan;
    }
    if (!sameName(newName, object->name) && context.nameTaken(newName)) {
        plan.refusal = Localizer::text("SchemaNameTaken").arg(newName);
        return plan;
    }
    plan.script.schemaVersion = context.schemaVersion;
    if (type == u"table") {
        plan.script.body.append(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(object->name), quoted(newName)));
        return plan;
    }
    // SQLite renames only tables and columns: an index, a view or a trigger is made again under its new name.
    const QString made = renamedStatement(object->sql, newName);
    if (made.isEmpty()) {
        plan.refusal = Localizer::text("NoSuchSchemaObject").arg(name);
        return plan;
    }
    if (type == u"view") {
        for (const SchemaObject& other : context.objects) {
            if (other.name != object->name && other.type != u"index" && !other.sql.isEmpty() &&
                SqlTokens::mentions(other.sql, object->name))
                appendOnce(plan.dependents, {other.type, other.name, false});
        }
    }
    plan.script.body.append(QStringLiteral("DROP %1 %2").arg(type.toUpper(), quoted(object->name)));
    plan.script.body.append(made);
    return plan;
}
