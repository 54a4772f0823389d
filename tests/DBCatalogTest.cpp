#include "TestHome.h"

#include "db/DB.h"

#include <QFile>

#include <sqlite3.h>

#include <functional>

namespace {

// A row map shown as "name=value" entries in key order, for readable comparisons.
QStringList entries(const RowMap& row)
{
    QStringList shown;
    for (const QString& key : row.keys())
        shown.append(key + QLatin1Char('=') + row.value(key));
    return shown;
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

}  // namespace

class DBCatalogTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_EQ(DB::openDB(pathInHome("catalog.sqlite3")), SQLITE_OK);
    }

    static void run(const QString& sql) { ASSERT_EQ(DB::exec(sql), SQLITE_OK) << qPrintable(sql); }
};

TEST_F(DBCatalogTest, TableListHasOnlyTablesAndSkipsTheSequenceTable)
{
    {
        LogCapture log;
        EXPECT_TRUE(DB::getTables().isEmpty());
        EXPECT_TRUE(log.lines().isEmpty());
    }
    run(QStringLiteral("CREATE TABLE people(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
                       "INSERT INTO people(name) VALUES ('x');"
                       "CREATE TABLE \"order\"(a);"
                       "CREATE INDEX people_name ON people(name);"
                       "CREATE VIEW named AS SELECT name FROM people;"
                       "ANALYZE"));
    EXPECT_EQ(DB::getTables(), list({"people", "order", "sqlite_stat1"})) << "only sqlite_sequence is left out";
}

TEST_F(DBCatalogTest, TheShadowTablesOfVirtualTablesAreNotListedAmongTheUsersTables)
{
    run(QStringLiteral("CREATE TABLE notes(body);"
                       "CREATE VIRTUAL TABLE docs USING fts5(body);"
                       "CREATE VIRTUAL TABLE old_docs USING fts4(body);"
                       "CREATE VIRTUAL TABLE places USING rtree(id, x0, x1);"
                       "CREATE TABLE docs_extra(x);"));  // named like a shadow table, but the user's
    EXPECT_EQ(DB::getTables(), list({"notes", "docs", "old_docs", "places", "docs_extra"}));
    // They are still there for the console.
    run(QStringLiteral("SELECT * FROM docs_content"));
}

struct ColumnsCase
{
    const char* createSql;
    const char* table;
    QStringList expected;
};

TEST_F(DBCatalogTest, ColumnsComeFromTheCatalogWhateverShapeTheDefinitionHas)
{
    const ColumnsCase cases[] = {
        {"CREATE TABLE t(id INTEGER PRIMARY KEY,name TEXT,age INTEGER)", "t", list({"id", "name", "age"})},
        {"CREATE TABLE t(a INTEGER, b TEXT)", "t", list({"a", "b"})},
        {"CREATE TABLE t (a, b)", "t", list({"a", "b"})},
        {"CREATE TABLE t(a,b,PRIMARY KEY(a,b))", "t", list({"a", "b"})},
        {"CREATE TABLE t(price NUMERIC(10,2),name)", "t", list({"price", "name"})},
        {"CREATE TABLE t(a PRIMARY KEY,b) WITHOUT ROWID", "t", list({"a", "b"})},
        {"CREATE TABLE t([first name] TEXT,b)", "t", list({"first name", "b"})},
        {"CREATE TABLE [my t](a,b)", "my t", list({"a", "b"})},
        {"CREATE TABLE t(\n    a INTEGER,\n    b TEXT\n)", "t", list({"a", "b"})},
        {"CREATE TABLE t(a INT, twice INT GENERATED ALWAYS AS (a * 2), c TEXT)", "t", list({"a", "twice", "c"})},
        {"CREATE TABLE \"it's\"(x,y)", "it's", list({"x", "y"})},
        {"CREATE TABLE \"order\"(\"select\",\"a \"\"quoted\"\" name\")", "order", list({"select", "a \"quoted\" name"})},
        {"CREATE TABLE t(a)", "no such table", {}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.createSql);
        run(QStringLiteral("DROP TABLE IF EXISTS t; DROP TABLE IF EXISTS [my t]; DROP TABLE IF EXISTS \"it's\";"
                           "DROP TABLE IF EXISTS \"order\""));
        run(QString::fromUtf8(c.createSql));
        LogCapture log;
        EXPECT_EQ(DB::getColumns(QString::fromUtf8(c.table)), c.expected);
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

struct DefinitionCase
{
    const char* definition;
    const char* table;
    QStringList expected;
};

TEST_F(DBCatalogTest, DefinitionHelpersCutTheCompactShape)
{
    const DefinitionCase cases[] = {
        {"CREATE TABLE t(id INTEGER PRIMARY KEY,name TEXT,age INTEGER)", "t", list({"id", "name", "age"})},
        {"CREATE TABLE t(a,b)", "t", list({"a", "b"})},
        {"CREATE TABLE t(a INTEGER, b TEXT)", "t", list({"a", ""})},
        {"CREATE TABLE t (a, b)", "t", list({"(a", ""})},
        {"CREATE TABLE t(a,b,PRIMARY KEY(a,b))", "t", list({"a", "b", "PRIMARY", "b)"})},
        {"CREATE TABLE t(price NUMERIC(10,2),name)", "t", list({"price", "2)", "name"})},
        {"CREATE TABLE t(a,b) WITHOUT ROWID", "t", list({"a", "b)"})},
        {"CREATE TABLE t([first name] TEXT,b)", "t", list({"[first", "b"})},
        {"CREATE TABLE [my t](a,b)", "my t", list({"](a", "b"})},
        {"CREATE TABLE t(\n a,\n b\n)", "t", list({"\n", "\n"})},
        {"CREATE TABLE t(", "t", {}},
        {"", "t", {}},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.definition);
        const QStringList pieces = DB::getColumnsWithType(QString::fromUtf8(c.definition), QString::fromUtf8(c.table));
        EXPECT_EQ(DB::convert2Columns(pieces), c.expected);
    }
    EXPECT_EQ(DB::getColumnsWithType(QStringLiteral("CREATE TABLE t(a INTEGER, b TEXT)"), QStringLiteral("t")),
              list({"a INTEGER", " b TEXT"}));
    EXPECT_TRUE(DB::convert2Columns({}).isEmpty());
}

TEST_F(DBCatalogTest, RowsAreKeyedByColumnNameAndNullGivesNoEntry)
{
    // Files made by other tools are mostly UTF-8; only there do a blob's raw
    // bytes reach the reader unconverted (a UTF-16 file reads them as UTF-16).
    run(QStringLiteral("PRAGMA encoding = 'UTF-8';"
                       "CREATE TABLE t(a, b);"
                       "INSERT INTO t VALUES (1, 'x');"
                       "INSERT INTO t VALUES (2, NULL);"
                       "INSERT INTO t VALUES (2.5, '');"
                       "INSERT INTO t VALUES (-7, 'Grüße, 数据 😀');"
                       "INSERT INTO t VALUES (3, CAST(x'C328' AS TEXT));"
                       "INSERT INTO t VALUES (4, x'616263')"));
    const RowList rows = DB::getRecords(QStringLiteral("t"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(entries(rows[0]), list({"a=1", "b=x"}));
    EXPECT_EQ(entries(rows[1]), list({"a=2"}));
    EXPECT_FALSE(rows[1].contains(QStringLiteral("b")));
    EXPECT_EQ(rows[1].value(QStringLiteral("b")), QString());
    EXPECT_EQ(entries(rows[2]), list({"a=2.5", "b="}));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("b")));
    EXPECT_EQ(entries(rows[3]), list({"a=-7", "b=Grüße, 数据 😀"}));
    EXPECT_EQ(entries(rows[4]), list({"a=3"})) << "bytes that are not UTF-8 give no entry";
    EXPECT_EQ(entries(rows[5]), list({"a=4", "b=abc"}));
}

TEST_F(DBCatalogTest, QueryValuesAreMatchedToTheTableColumnsByPosition)
{
    run(QStringLiteral("CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x')"));
    const QString t = QStringLiteral("t");

    EXPECT_EQ(entries(DB::getRecordsBySQL(QStringLiteral("SELECT b FROM t"), t).value(0)), list({"a=x"}));
    EXPECT_EQ(entries(DB::getRecordsBySQL(QStringLiteral("SELECT b, a, 'extra' FROM t"), t).value(0)),
              list({"a=x", "b=1"}));
    EXPECT_EQ(entries(DB::getRecordsBySQL(QStringLiteral("select * from t where a = 1"), t).value(0)),
              list({"a=1", "b=x"}));
    EXPECT_TRUE(DB::getRecordsBySQL(QStringLiteral("SELECT * FROM t WHERE a = 2"), t).isEmpty());
}

TEST_F(DBCatalogTest, OnlyTheFirstStatementOfAQueryRuns)
{
    run(QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1)"));
    EXPECT_EQ(DB::getRecordsBySQL(QStringLiteral("SELECT * FROM t; DROP TABLE t"), QStringLiteral("t")).size(), 1);
    EXPECT_EQ(DB::getTables(), QStringList{QStringLiteral("t")});
}

TEST_F(DBCatalogTest, AwkwardTableNamesCanBeBrowsed)
{
    run(QStringLiteral("CREATE TABLE \"order\"(id, item);"
                       "INSERT INTO \"order\" VALUES (1, 'tea');"
                       "CREATE TABLE \"my \"\"odd\"\" table\"(a);"
                       "INSERT INTO \"my \"\"odd\"\" table\" VALUES ('z')"));
    EXPECT_EQ(entries(DB::getRecords(QStringLiteral("order")).value(0)), list({"id=1", "item=tea"}));
    EXPECT_EQ(entries(DB::getRecords(QStringLiteral("my \"odd\" table")).value(0)), list({"a=z"}));
}

TEST_F(DBCatalogTest, GeneratedColumnsKeepLaterValuesUnderTheirOwnNames)
{
    run(QStringLiteral("CREATE TABLE g(a INT, twice INT GENERATED ALWAYS AS (a * 2) VIRTUAL, c TEXT);"
                       "INSERT INTO g(a, c) VALUES (21, 'last')"));
    EXPECT_EQ(entries(DB::getRecords(QStringLiteral("g")).value(0)), list({"a=21", "twice=42", "c=last"}));
}

TEST_F(DBCatalogTest, AFailedQueryLogsOneSelectFailedLine)
{
    LogCapture log;
    EXPECT_TRUE(DB::getRecordsBySQL(QStringLiteral("SELECT * FROM nowhere"), QStringLiteral("nowhere")).isEmpty());
    EXPECT_TRUE(DB::getRecords(QStringLiteral("nowhere")).isEmpty());
    EXPECT_EQ(log.lines(), list({"[DB](getRecordsBySQL):Select Failed.", "[DB](getRecordsBySQL):Select Failed."}));
}

struct NoConnectionCase
{
    const char* method;
    std::function<bool()> isEmptyResult;
};

TEST_F(DBCatalogTest, WithoutAConnectionEveryQueryFailsWithItsLine)
{
    ASSERT_EQ(DB::closeDB(), SQLITE_OK);
    const NoConnectionCase cases[] = {
        {"getTables", [] { return DB::getTables().isEmpty(); }},
        {"getColumns", [] { return DB::getColumns(QStringLiteral("t")).isEmpty(); }},
        {"getRecordsBySQL", [] { return DB::getRecords(QStringLiteral("t")).isEmpty(); }},
    };
    for (const NoConnectionCase& c : cases) {
        SCOPED_TRACE(c.method);
        LogCapture log;
        EXPECT_TRUE(c.isEmptyResult());
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[DB](%1):Select Failed.").arg(QLatin1StringView(c.method))});
    }
}

TEST_F(DBCatalogTest, AFileThatIsNotADatabaseGivesEmptyResultsAndStaysUntouched)
{
    ASSERT_EQ(DB::closeDB(), SQLITE_OK);
    const QString path = pathInHome("notes.txt");
    QByteArray content = QByteArrayLiteral("These are my notes, not a database.\n").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    ASSERT_EQ(DB::openDB(path), SQLITE_OK);
    LogCapture log;
    EXPECT_TRUE(DB::getTables().isEmpty());
    EXPECT_TRUE(DB::getColumns(QStringLiteral("t")).isEmpty());
    EXPECT_TRUE(DB::getRecords(QStringLiteral("t")).isEmpty());
    EXPECT_EQ(DB::exec(QStringLiteral("CREATE TABLE t(a)")), SQLITE_NOTADB);
    EXPECT_EQ(log.lines().size(), 4);
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST(DBQuoteTest, NamesAreQuotedOnlyWhenTheyNeedIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"people", "people"},
        {"_t2", "_t2"},
        {"order", "\"order\""},
        {"Select", "\"Select\""},
        {"my table", "\"my table\""},
        {"2nd", "\"2nd\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"Grüße", "\"Grüße\""},
        {"", "\"\""},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DB::quoteIdentifierIfNeeded(QString::fromUtf8(name)), QString::fromUtf8(expected));
    }
}
