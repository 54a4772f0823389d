#include "db/TableDesign.h"

#include "db/DB.h"
#include "db/SqlTokens.h"
#include "db/SqliteStatement.h"

#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace {

using Token = SqlTokens::Token;
using Tokens = QList<Token>;

const QStringList kConstraintStarts = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("NOT"),
                                       QStringLiteral("NULL"), QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                       QStringLiteral("DEFAULT"), QStringLiteral("COLLATE"), QStringLiteral("REFERENCES"),
                                       QStringLiteral("GENERATED"), QStringLiteral("AS")};
const QStringList kTableConstraintStarts = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                            QStringLiteral("UNIQUE"), QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};

bool startsAny(const Token& token, const QStringList& keywords)
{
    return std::any_of(keywords.begin(), keywords.end(), [&token](const QString& keyword) { return token.is(keyword); });
}

// Reads one column's definition, tokens [begin, end) of the text `sql`.
class ColumnReader
{
public:
    ColumnReader(const QString& sql, const Tokens& tokens, qsizetype begin, qsizetype end)
        : m_sql(sql), m_tokens(tokens), m_at(begin), m_end(end)
    {
    }

    ColumnDesign read()
    {
        ColumnDesign column;
        column.name = m_tokens[m_at++].name();
        column.type = readType();
        while (m_at < m_end)
            readConstraint(column);
        return column;
    }

private:
    QString text(qsizetype first, qsizetype last) const  // tokens [first, last)
    {
        if (first >= last)
            return QString();
        return m_sql.mid(m_tokens[first].begin, m_tokens[last - 1].end - m_tokens[first].begin);
    }
    bool at(QStringView keyword) const { return m_at < m_end && m_tokens[m_at].is(keyword); }
    qsizetype pastParentheses(qsizetype open) const { return std::min(SqlTokens::closing(m_tokens, open) + 1, m_end); }

    QString readType()
    {
        const qsizetype first = m_at;
        while (m_at < m_end && !startsAny(m_tokens[m_at], kConstraintStarts))
            m_at = m_tokens[m_at].isSymbol(u'(') ? pastParentheses(m_at) : m_at + 1;
        return text(first, m_at);
    }

    // What follows a constraint's keywords up to the next constraint (an ON CONFLICT clause, an order).
    QString readTail(bool stopAtAutoincrement = false)
    {
        const qsizetype first = m_at;
        while (m_at < m_end && !startsAny(m_tokens[m_at], kConstraintStarts) &&
               !(stopAtAutoincrement && at(u"AUTOINCREMENT")))
            ++m_at;
        return text(first, m_at);
    }

    void readConstraint(ColumnDesign& column)
    {
        const qsizetype first = m_at;
        const bool named = at(u"CONSTRAINT");
        if (named)
            m_at = std::min(m_at + 2, m_end);
        if (m_at >= m_end) {
            column.otherClauses.append(text(first, m_at));
            return;
        }
        ColumnDesign parsed;  // what this one constraint says
        const Token& keyword = m_tokens[m_at];
        if (keyword.is(u"PRIMARY")) {
            m_at = std::min(m_at + 2, m_end);
            parsed.primaryKey = 1;
            parsed.primaryKeyTail = readTail(true);
            if (at(u"AUTOINCREMENT")) {
                parsed.autoincrement = true;
                ++m_at;
            }
        } else if (keyword.is(u"NOT")) {
            m_at = std::min(m_at + 2, m_end);
            parsed.notNull = true;
            parsed.notNullTail = readTail();
        } else if (keyword.is(u"NULL")) {
            ++m_at;
            readTail();
            return;
        } else if (keyword.is(u"UNIQUE")) {
            ++m_at;
            parsed.unique = true;
            parsed.uniqueTail = readTail();
        } else if (keyword.is(u"CHECK") && m_at + 1 < m_end) {
            const qsizetype close = pastParentheses(m_at + 1);
            parsed.check = text(m_at + 2, close - 1);
            m_at = close;
        } else if (keyword.is(u"DEFAULT") && m_at + 1 < m_end) {
            ++m_at;
            const qsizetype valueStart = m_at;
            if (m_tokens[m_at].isSymbol(u'('))
                m_at = pastParentheses(m_at);
            else if (m_tokens[m_at].isSymbol(u'-') || m_tokens[m_at].isSymbol(u'+'))
                m_at = std::min(m_at + 2, m_end);
            else
                ++m_at;
            parsed.defaultValue = text(valueStart, m_at);
        } else if (keyword.is(u"COLLATE") && m_at + 1 < m_end) {
            parsed.collate = m_tokens[m_at + 1].text;
            m_at += 2;
        } else if (keyword.is(u"REFERENCES")) {
            ++m_at;
            parsed.foreignKey = readReferences();
        } else if (keyword.is(u"GENERATED") || keyword.is(u"AS")) {
            while (m_at < m_end && !m_tokens[m_at].isSymbol(u'('))
                ++m_at;
            if (m_at < m_end)
                m_at = pastParentheses(m_at);
            if (at(u"STORED") || at(u"VIRTUAL"))
                ++m_at;
            parsed.generated = text(named ? first + 2 : first, m_at);
        } else {
            ++m_at;
            readTail();
            column.otherClauses.append(text(first, m_at));
            return;
        }
        merge(column, parsed, named ? text(first, m_at) : QString());
    }

    QString readReferences()
    {
        const qsizetype first = m_at;
        if (m_at < m_end)
            ++m_at;  // the parent table
        if (m_at < m_end && m_tokens[m_at].isSymbol(u'('))
            m_at = pastParentheses(m_at);
        while (m_at < m_end) {
            if (at(u"ON")) {
                m_at += 2;
                m_at += (at(u"SET") || at(u"NO")) ? 2 : 1;
            } else if (at(u"MATCH")) {
                m_at += 2;
            } else if (at(u"NOT") && m_at + 1 < m_end && m_tokens[m_at + 1].is(u"DEFERRABLE")) {
                m_at += 2;
            } else if (at(u"DEFERRABLE")) {
                ++m_at;
                if (at(u"INITIALLY"))
                    m_at += 2;
            } else {
                break;
            }
            m_at = std::min(m_at, m_end);
        }
        return text(first, m_at);
    }

    // A named constraint, or a second one of a kind, is kept as written.
    static void merge(ColumnDesign& column, const ColumnDesign& parsed, const QString& namedText)
    {
        const bool taken = (parsed.primaryKey && column.primaryKey) || (parsed.notNull && column.notNull) ||
                           (parsed.unique && column.unique) || (!parsed.check.isEmpty() && !column.check.isEmpty()) ||
                           (!parsed.defaultValue.isEmpty() && !column.defaultValue.isEmpty()) ||
                           (!parsed.collate.isEmpty() && !column.collate.isEmpty()) ||
                           (!parsed.foreignKey.isEmpty() && !column.foreignKey.isEmpty());
        if (!namedText.isEmpty() || taken) {
            column.otherClauses.append(namedText.isEmpty() ? constraintText(parsed) : namedText);
            return;
        }
        if (parsed.primaryKey) {
            column.primaryKey = 1;
            column.primaryKeyTail = parsed.primaryKeyTail;
            column.autoincrement = parsed.autoincrement;
        }
        if (parsed.notNull) {
            column.notNull = true;
            column.notNullTail = parsed.notNullTail;
        }
        if (parsed.unique) {
            column.unique = true;
            column.uniqueTail = parsed.uniqueTail;
        }
        if (!parsed.check.isEmpty())
            column.check = parsed.check;
        if (!parsed.defaultValue.isEmpty())
            column.defaultValue = parsed.defaultValue;
        if (!parsed.collate.isEmpty())
            column.collate = parsed.collate;
        if (!parsed.foreignKey.isEmpty())
            column.foreignKey = parsed.foreignKey;
        if (!parsed.generated.isEmpty())
            column.generated = parsed.generated;
    }

    static QString constraintText(const ColumnDesign& parsed)
    {
        TableDesign alone;
        ColumnDesign unnamed = parsed;
        unnamed.name.clear();
        alone.columns.append(unnamed);
        return alone.columnDefinition(unnamed).trimmed();
    }

    const QString& m_sql;
    const Tokens& m_tokens;
    qsizetype m_at;
    qsizetype m_end;
};

// A table constraint PRIMARY KEY (a, b) naming plain columns only, which the columns can say.
QStringList plainPrimaryKey(const Tokens& tokens, qsizetype begin, qsizetype end)
{
    if (end - begin < 4 || !tokens[begin].is(u"PRIMARY") || !tokens[begin + 2].isSymbol(u'('))
        return {};
    const qsizetype close = SqlTokens::closing(tokens, begin + 2);
    if (close != end - 1)
        return {};
    QStringList names;
    for (qsizetype at = begin + 3; at < close; at += 2) {
        if (!tokens[at].isName() || !(tokens[at + 1].isSymbol(u',') || at + 1 == close))
            return {};
        names.append(tokens[at].name());
    }
    return names;
}

QString quoted(const QString& name)
{
    return DB::quoteIdentifierIfNeeded(name);
}

}  // namespace

bool ColumnDesign::isStoredGenerated() const
{
    return generated.contains(QStringLiteral("STORED"), Qt::CaseInsensitive);
}

bool ColumnDesign::sameDefinition(const ColumnDesign& other) const
{
    ColumnDesign mine = *this;
    mine.name = other.name;
    mine.original = other.original;
    return mine == other;
}

QStringList TableDesign::strictTypes()
{
    return {QStringLiteral("INT"), QStringLiteral("INTEGER"), QStringLiteral("REAL"), QStringLiteral("TEXT"),
            QStringLiteral("BLOB"), QStringLiteral("ANY")};
}

std::optional<TableDesign> TableDesign::parse(const QString& createSql)
{
    const Tokens tokens = SqlTokens::split(createSql);
    qsizetype open = 0;
    while (open < tokens.size() && !tokens[open].isSymbol(u'('))
        ++open;
    if (open < 3 || open >= tokens.size() || !tokens[0].is(u"CREATE") || !tokens[open - 1].isName())
        return std::nullopt;
    TableDesign design;
    design.name = tokens[open - 1].name();
    const qsizetype close = SqlTokens::closing(tokens, open);
    QStringList keyColumns;
    qsizetype elementStart = open + 1;
    for (qsizetype at = open + 1; at <= close; ++at) {
        if (tokens[at].isSymbol(u'(')) {
            at = SqlTokens::closing(tokens, at);
            continue;
        }
        if (!tokens[at].isSymbol(u',') && at != close)
            continue;
        if (at > elementStart) {
            if (startsAny(tokens[elementStart], kTableConstraintStarts)) {
                const QStringList key = plainPrimaryKey(tokens, elementStart, at);
                if (!key.isEmpty())
                    keyColumns = key;
                else
                    design.constraints.append(
                        createSql.mid(tokens[elementStart].begin, tokens[at - 1].end - tokens[elementStart].begin));
            } else {
                design.columns.append(ColumnReader(createSql, tokens, elementStart, at).read());
            }
        }
        elementStart = at + 1;
    }
    for (qsizetype at = close + 1; at < tokens.size(); ++at) {
        if (tokens[at].is(u"ROWID"))
            design.withoutRowid = true;
        else if (tokens[at].is(u"STRICT"))
            design.strict = true;
    }
    for (int place = 0; place < keyColumns.size(); ++place) {
        const int column = design.indexOf(keyColumns[place]);
        if (column < 0)
            return std::nullopt;
        design.columns[column].primaryKey = place + 1;
    }
    for (ColumnDesign& column : design.columns)
        column.original = column.name;
    return design;
}

std::optional<TableDesign> TableDesign::read(sqlite3* connection, const QString& table, QString& message)
{
    SqliteStatement query = prepareStatement(
        connection, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    if (!query) {
        message = QString::fromUtf8(sqlite3_errmsg(connection));
        return std::nullopt;
    }
    bindValue(query.get(), 1, table);
    const int step = sqlite3_step(query.get());
    if (step != SQLITE_ROW) {
        message = step == SQLITE_DONE ? QStringLiteral("no such table: %1").arg(table)
                                      : QString::fromUtf8(sqlite3_errmsg(connection));
        return std::nullopt;
    }
    const QString name = columnValue(query.get(), 0).toString();
    const QString sql = columnValue(query.get(), 1).toString();
    query.reset();
    std::optional<TableDesign> design = parse(sql);
    if (!design || sql.trimmed().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive) ||
        name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive)) {
        message = QStringLiteral("%1 is not a table whose definition can be changed").arg(name);
        return std::nullopt;
    }
    design->name = name;
    // The file's own account of the columns: their names as SQLite reads them, and which are hidden.
    SqliteStatement columns = prepareStatement(connection, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?1)"));
    if (!columns) {
        message = QString::fromUtf8(sqlite3_errmsg(connection));
        return std::nullopt;
    }
    bindValue(columns.get(), 1, name);
    int place = 0;
    while (sqlite3_step(columns.get()) == SQLITE_ROW && place < design->columns.size()) {
        ColumnDesign& column = design->columns[place++];
        column.name = column.original = columnValue(columns.get(), 0).toString();
        column.hidden = sqlite3_column_int(columns.get(), 1) == 1;
    }
    if (place != design->columns.size()) {
        message = QStringLiteral("the definition of %1 could not be read").arg(name);
        return std::nullopt;
    }
    return design;
}

int TableDesign::primaryKeyColumns() const
{
    return static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const ColumnDesign& c) { return c.primaryKey > 0; }));
}

int TableDesign::rowidAlias() const
{
    if (withoutRowid || primaryKeyColumns() != 1)
        return -1;
    for (int place = 0; place < columns.size(); ++place) {
        const ColumnDesign& column = columns[place];
        if (column.primaryKey > 0)
            return column.type.trimmed().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0 &&
                           !column.primaryKeyTail.contains(QStringLiteral("DESC"), Qt::CaseInsensitive)
                       ? place
                       : -1;
    }
    return -1;
}

int TableDesign::indexOf(const QString& column) const
{
    for (int place = 0; place < columns.size(); ++place) {
        if (columns[place].name.compare(column, Qt::CaseInsensitive) == 0)
            return place;
    }
    return -1;
}

QString TableDesign::columnDefinition(const ColumnDesign& column) const
{
    QStringList parts;
    if (!column.name.isEmpty())
        parts.append(quoted(column.name));
    if (!column.type.trimmed().isEmpty())
        parts.append(column.type.trimmed());
    if (column.primaryKey > 0 && primaryKeyColumns() == 1) {
        QString key = QStringLiteral("PRIMARY KEY");
        if (!column.primaryKeyTail.isEmpty())
            key += u' ' + column.primaryKeyTail;
        if (column.autoincrement)
            key += QStringLiteral(" AUTOINCREMENT");
        parts.append(key);
    }
    if (column.notNull)
        parts.append(column.notNullTail.isEmpty() ? QStringLiteral("NOT NULL") : QStringLiteral("NOT NULL ") + column.notNullTail);
    if (column.unique)
        parts.append(column.uniqueTail.isEmpty() ? QStringLiteral("UNIQUE") : QStringLiteral("UNIQUE ") + column.uniqueTail);
    if (!column.defaultValue.trimmed().isEmpty())
        parts.append(QStringLiteral("DEFAULT ") + column.defaultValue.trimmed());
    if (!column.check.trimmed().isEmpty())
        parts.append(QStringLiteral("CHECK (") + column.check.trimmed() + u')');
    if (!column.collate.trimmed().isEmpty())
        parts.append(QStringLiteral("COLLATE ") + column.collate.trimmed());
    if (!column.foreignKey.trimmed().isEmpty())
        parts.append(QStringLiteral("REFERENCES ") + column.foreignKey.trimmed());
    if (!column.generated.trimmed().isEmpty())
        parts.append(column.generated.trimmed());
    parts.append(column.otherClauses);
    return parts.join(u' ');
}

QString TableDesign::createStatement(const QString& tableName) const
{
    QStringList elements;
    for (const ColumnDesign& column : columns)
        elements.append(columnDefinition(column));
    if (primaryKeyColumns() > 1) {
        QList<const ColumnDesign*> key;
        for (const ColumnDesign& column : columns) {
            if (column.primaryKey > 0)
                key.append(&column);
        }
        std::stable_sort(key.begin(), key.end(), [](const ColumnDesign* a, const ColumnDesign* b) { return a->primaryKey < b->primaryKey; });
        QStringList names;
        for (const ColumnDesign* column : key)
            names.append(quoted(column->name));
        elements.append(QStringLiteral("PRIMARY KEY (") + names.join(QStringLiteral(", ")) + u')');
    }
    elements.append(constraints);
    QStringList options;
    if (withoutRowid)
        options.append(QStringLiteral("WITHOUT ROWID"));
    if (strict)
        options.append(QStringLiteral("STRICT"));
    QString sql = QStringLiteral("CREATE TABLE ") + quoted(tableName.isEmpty() ? name : tableName) + QStringLiteral(" (\n    ") +
                  elements.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
    if (!options.isEmpty())
        sql += u' ' + options.join(QStringLiteral(", "));
    return sql;
}
