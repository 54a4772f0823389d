#include "db/DB.h"
#include "db/SqlText.h"
#include "db/SqliteStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

QStringList statementTexts(const QString& text)
{
    QStringList texts;
    for (const SqlText::Span& span : SqlText::statements(text))
        texts.append(text.mid(span.begin, span.end - span.begin));
    return texts;
}

// The parameters SQLite itself sees in each statement of the text, named as they are bound.
QStringList parametersBySqlite(const QString& text)
{
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    const DB::Connection connection(raw);
    sqlite3_exec(raw, "CREATE TABLE t(a, b, \"c$d\")", nullptr, nullptr, nullptr);
    QStringList names;
    for (const QString& statement : statementTexts(text)) {
        const SqliteStatement prepared = prepareStatement(raw, statement);
        EXPECT_TRUE(prepared) << qPrintable(statement) << ": " << sqlite3_errmsg(raw);
        for (int index = 1; prepared && index <= sqlite3_bind_parameter_count(prepared.get()); ++index) {
            const char* name = sqlite3_bind_parameter_name(prepared.get(), index);
            const QString written = name && name[0] != '?' ? QString::fromUtf8(name) : QStringLiteral("?%1").arg(index);
            if (!names.contains(written))
                names.append(written);
        }
    }
    return names;
}

}  // namespace

TEST(SqlText, SplitsStatementsWhereSqliteEndsThem)
{
    const struct
    {
        const char* text;
        QStringList statements;
    } cases[] = {
        {"SELECT 1; SELECT 2", {"SELECT 1;", "SELECT 2"}},
        {"  ;; SELECT 1 ; ;", {"SELECT 1 ;"}},
        {"SELECT ';' AS \"a;b\", [x;y] FROM t; -- last; comment\n", {"SELECT ';' AS \"a;b\", [x;y] FROM t;"}},
        {"/* a; b */ SELECT 1 /* c; */;", {"SELECT 1 /* c; */;"}},
        {"CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET a = 1; DELETE FROM t; END; SELECT 2;",
         {"CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET a = 1; DELETE FROM t; END;", "SELECT 2;"}},
        {"SELECT 'ünï😀'; SELECT 2 -- trailing", {"SELECT 'ünï😀';", "SELECT 2"}},
        {"-- only a comment", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(statementTexts(QString::fromUtf8(test.text)), test.statements);
    }
}

TEST(SqlText, FindsTheStatementUnderTheCursor)
{
    const QString text = QStringLiteral("SELECT 'ä😀';\n\nSELECT 2;  \nSELECT 3");
    const qsizetype second = text.indexOf(QStringLiteral("SELECT 2"));
    const qsizetype third = text.indexOf(QStringLiteral("SELECT 3"));
    const struct
    {
        qsizetype position;
        const char* statement;
    } cases[] = {
        {0, "SELECT 'ä😀';"},
        {5, "SELECT 'ä😀';"},
        {second - 1, "SELECT 'ä😀';"},  // the blank line between: the one before
        {second, "SELECT 2;"},
        {second + 9, "SELECT 2;"},  // right after its semicolon
        {third - 1, "SELECT 2;"},
        {third + 3, "SELECT 3"},
        {text.size(), "SELECT 3"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.position);
        const SqlText::Span span = SqlText::statementAt(text, test.position);
        EXPECT_EQ(text.mid(span.begin, span.end - span.begin), QString::fromUtf8(test.statement));
    }
    EXPECT_EQ(SqlText::statementAt(QStringLiteral("  -- nothing\n"), 3), SqlText::Span{});
}

TEST(SqlText, NamesParametersAsSqliteBindsThem)
{
    const char* texts[] = {
        "SELECT * FROM t WHERE a = :id AND b = @name OR a = $x",
        "SELECT :a, ?, :a, ?2, ?",
        "SELECT ':no', \"@no\", [c$d], c$d FROM t -- :no\n WHERE a = :yes /* ?no */",
        "SELECT :ünï; SELECT ?, :ünï; UPDATE t SET a = ?1 WHERE b = :other",
        "SELECT x'3a41', 1.5e3, :b2",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString sql = QString::fromUtf8(text);
        EXPECT_EQ(SqlText::parameterNames(sql), parametersBySqlite(sql));
    }
    EXPECT_EQ(SqlText::parameterNames(QStringLiteral("SELECT :id, ?")), (QStringList{":id", "?2"}));
    // SQLite counts the numbers skipped (?3, ?4) as parameters too, but nothing is written there to ask for.
    EXPECT_EQ(SqlText::parameterNames(QStringLiteral("SELECT ?, ?, ?5, ?, :a, ?")),
              (QStringList{"?1", "?2", "?5", "?6", ":a", "?8"}));
}
