#include "ResultFixture.h"
#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "browser/ResultDelegate.h"
#include "db/DB.h"
#include "db/DatabaseDump.h"
#include "db/ExportFormat.h"
#include "db/SqliteStatement.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <limits>

// Exports what the window shows, reads the SQL file back with the sqlite3 shell into a new
// database, and compares every value with the original.
class ExportRoundTripTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        run(QStringLiteral(
            // Values that 15 digits, a locale or a plain quoted text would change.
            "CREATE TABLE numbers(label TEXT, v);"
            "INSERT INTO numbers VALUES ('0.1+0.2', 0.1 + 0.2), ('pi', 3.141592653589793), ('1e15+0.5', 1e15 + 0.5),"
            " ('1.0/3', 1.0 / 3), ('2^53+1', 9007199254740993.0), ('1e308*10', 1e308 * 10),"
            " ('-1e308*10', -1e308 * 10), ('-0.0', -0.0), ('nul', 'A' || char(0) || 'B'),"
            " ('nuls', replace(hex(zeroblob(2500)), '0', char(0) || 'x')),"
            " ('cr lf', 'a' || char(13, 10) || 'b' || char(13)), ('quotes', 'it''s \"so\"'), ('blob', x'00ff10'),"
            " ('empty', ''), ('null', NULL), ('2.0', 2.0), ('1e22', 1e22), ('max', 1.7976931348623157e308),"
            " ('tiny', 2.2250738585072014e-308), ('min int', -9223372036854775808), ('max int', 9223372036854775807),"
            " ('utf-8', 'Grüße ☃');"
            // Generated columns, VIRTUAL and STORED, between stored ones; names that need quotes.
            "CREATE TABLE \"gen cols\"(a INTEGER, \"select\" TEXT, twice AS (a * 2) VIRTUAL,"
            " \"shout \"\"it\"\"\" TEXT GENERATED ALWAYS AS (\"select\" || '!') STORED, r REAL);"
            "INSERT INTO \"gen cols\"(a, \"select\", r) VALUES (1, 'x', 0.1), (2, NULL, 1e300), (NULL, 'z', -0.5);"
            "CREATE INDEX \"gen cols by r\" ON \"gen cols\"(r);"
            "CREATE TABLE \"order\"(\"key\" TEXT PRIMARY KEY, \"the value\" REAL, n) WITHOUT ROWID;"
            "INSERT INTO \"order\" VALUES ('b', 0.1 + 0.2, 1), ('a', 1.0 / 3, char(0));"
            // Kept, and made after the rows: the copy has no table to log into.
            "CREATE TRIGGER \"order log\" AFTER INSERT ON \"order\" BEGIN INSERT INTO numbers VALUES ('log', new.n); END;"
            "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT);"
            "CREATE TABLE pets(id INTEGER PRIMARY KEY, owner INTEGER, weight REAL);"
            "INSERT INTO people VALUES (1, 'Ann'), (2, 'Bo');"
            "INSERT INTO pets VALUES (10, 1, 4.1), (11, 1, 0.30000000000000004), (12, 2, NULL);"
            // A view whose columns share a name.
            "CREATE VIEW \"owners and pets\" AS SELECT people.name, pets.weight, pets.id AS name FROM people "
            " JOIN pets ON pets.owner = people.id;"));
        openFile(original());
    }

    // Shows a table or view by name, or runs a query in the console.
    void show(const QString& tableOrQuery)
    {
        if (tableOrQuery.startsWith(QLatin1StringView("SELECT")))
            execute(tableOrQuery);
        else
            select(tableOrQuery);
    }

    // Exports what is shown through the export dialog's answer; returns the path.
    QString exportShown(const QString& name, bool sql, char separator = ',')
    {
        const QString path = pathInHome(name);
        prompter.exportTargets = {Prompter::ExportTarget{path, separator}};
        delegate.exportAction(sql);
        [&] { ASSERT_TRUE(waitUntilIdle(delegate)); }();
        return path;
    }

    // `sqlite3 database < script`; returns what the shell wrote to its error output.
    static QString shellReads(const QString& database, const QString& script)
    {
        QProcess shell;
        shell.setStandardInputFile(script);
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
        if (!shell.waitForFinished(60000))
            return QStringLiteral("the shell did not finish");
        const QString errors = QString::fromUtf8(shell.readAllStandardError());
        return shell.exitCode() == 0 || !errors.isEmpty() ? errors : QStringLiteral("exit code %1").arg(shell.exitCode());
    }

    // Every value of a query on a database of its own, a line per row: its type, quote(),
    // its bytes in hexadecimal (a text's in UTF-8, whatever the file's encoding) and, for a
    // REAL, the bits of the double (quote() writes -0.0 as 0.0).
    static std::string valuesOf(const QString& database, const QString& query)
    {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        const DB::Connection connection(handle);
        const SqliteStatement rows = prepareStatement(handle, query);
        const SqliteStatement describe = prepareStatement(handle, QStringLiteral("SELECT typeof(?1), quote(?1), hex(?1)"));
        if (!rows || !describe)
            return "cannot read: " + std::string(sqlite3_errmsg(handle));
        std::string values;
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(rows.get()); ++column) {
                sqlite3_bind_value(describe.get(), 1, sqlite3_column_value(rows.get(), column));
                sqlite3_step(describe.get());
                for (int part = 0; part < 2; ++part)
                    values += reinterpret_cast<const char*>(sqlite3_column_text(describe.get(), part)) + std::string(" ");
                switch (sqlite3_column_type(rows.get(), column)) {
                case SQLITE_TEXT: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), column));
                    values += QByteArray(text, sqlite3_column_bytes(rows.get(), column)).toHex().toStdString();
                    break;
                }
                case SQLITE_FLOAT: {
                    const double real = sqlite3_column_double(rows.get(), column);
                    quint64 bits = 0;
                    std::memcpy(&bits, &real, sizeof bits);
                    values += QByteArray::number(bits, 16).toStdString();
                    break;
                }
                default:
                    values += reinterpret_cast<const char*>(sqlite3_column_text(describe.get(), 2));
                }
                values += " | ";
                sqlite3_reset(describe.get());
            }
            values += '\n';
        }
        return values;
    }

    static std::string columnNames(const QString& database, const QString& table)
    {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(database).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        const DB::Connection connection(handle);
        const SqliteStatement columns = prepareStatement(handle, QStringLiteral("SELECT * FROM ") + DB::quoteIdentifier(table));
        std::string names;
        for (int column = 0; columns && column < sqlite3_column_count(columns.get()); ++column)
            names += sqlite3_column_name(columns.get(), column) + std::string(",");
        return names;
    }

    static std::string statementOf(const QString& database, const QString& name)
    {
        return valuesOf(database, QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(name));
    }

    QString original() const { return pathInHome(QStringLiteral("mapping.sqlite3")); }

    // A file in the home holding the statements, for the shell to read.
    QString writeScript(const QString& statements) const
    {
        const QString path = pathInHome(QStringLiteral("script.sql"));
        QFile script(path);
        if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            script.write(statements.toUtf8());
        return path;
    }
};

TEST_F(ExportRoundTripTest, EveryValueComesBackFromTheSqlFileAsItWas)
{
    struct Case
    {
        QString shown;               // a table or view, or a query run in the console
        QString tableBack;           // where the new database holds the rows
        std::string columnsBack;     // the new table's columns, when the export makes the table
        QStringList statementsKept;  // the original statements the new database holds
    };
    const Case cases[] = {
        {QStringLiteral("numbers"), QStringLiteral("numbers"), {}, {QStringLiteral("numbers")}},
        {QStringLiteral("gen cols"), QStringLiteral("gen cols"), {},
         {QStringLiteral("gen cols"), QStringLiteral("gen cols by r")}},
        {QStringLiteral("order"), QStringLiteral("order"), {}, {QStringLiteral("order"), QStringLiteral("order log")}},
        {QStringLiteral("owners and pets"), QStringLiteral("owners and pets"),
         "name,weight,name:1,", {}},
        {QStringLiteral("SELECT * FROM people JOIN pets ON pets.owner = people.id"), QStringLiteral("result"),
         "id,name,id:1,owner,weight,", {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.shown));
        show(c.shown);
        const QString script = exportShown(QStringLiteral("export%1.sql").arg(++number), true);
        const bool isQuery = c.shown.startsWith(QLatin1StringView("SELECT"));
        const QString query = isQuery ? c.shown : QStringLiteral("SELECT * FROM ") + DB::quoteIdentifier(c.shown);
        const std::string expected = valuesOf(original(), query);
        ASSERT_FALSE(expected.empty());
        const QString rows = scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(query));
        EXPECT_TRUE(message.text().contains(rows + QStringLiteral(" rows exported"))) << qPrintable(message.text());

        // Into a new database, and into one that keeps its texts in UTF-16.
        const QString copies[] = {pathInHome(QStringLiteral("copy%1.db").arg(number)),
                                  makeDatabase(pathInHome(QStringLiteral("copy%1-utf16.db").arg(number)),
                                               QStringLiteral("PRAGMA encoding = 'UTF-16le'; CREATE TABLE x(x); DROP TABLE x"))};
        for (const QString& copy : copies) {
            SCOPED_TRACE(qPrintable(copy));
            EXPECT_EQ(shellReads(copy, script).toStdString(), "");
            EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT * FROM ") + DB::quoteIdentifier(c.tableBack)), expected);
            if (!c.columnsBack.empty()) {
                EXPECT_EQ(columnNames(copy, c.tableBack), c.columnsBack);
            }
            for (const QString& name : c.statementsKept)
                EXPECT_EQ(statementOf(copy, name), statementOf(original(), name)) << qPrintable(name);
        }
    }
}

TEST_F(ExportRoundTripTest, EveryTableAndViewOfRealDatabasesComesBackAsItWas)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    for (const char* fileName : {"Chinook_Sqlite.sqlite", "Northwind_small.sqlite"}) {
        const QString path = copyTestData(QString::fromUtf8(fileName), homePath());
        ASSERT_EQ(DB::openDB(path), SQLITE_OK);
        openFile(path);
        for (const QString& name : DB::getTables() + DB::getViews()) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(fileName), name)));
            show(name);
            const QString script = exportShown(QStringLiteral("real.sql"), true);
            const QString copy = pathInHome(QStringLiteral("real-copy.db"));
            QFile::remove(copy);
            EXPECT_EQ(shellReads(copy, script).toStdString(), "");
            const QString rows = QStringLiteral("SELECT * FROM ") + DB::quoteIdentifier(name);
            EXPECT_EQ(valuesOf(copy, rows), valuesOf(path, rows));
        }
    }
}

TEST_F(ExportRoundTripTest, SqliteOwnTablesAreRefusedRatherThanWrittenBroken)
{
    run(QStringLiteral("CREATE INDEX people_by_name ON people(name); ANALYZE"));
    show(QStringLiteral("sqlite_stat1"));
    const QString path = exportShown(QStringLiteral("stat.sql"), true);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(message.text().contains(QStringLiteral("no file was written: sqlite_stat1 is SQLite's own table")))
        << qPrintable(message.text());
    // As CSV it is only rows, which any table can take.
    EXPECT_TRUE(QFileInfo::exists(exportShown(QStringLiteral("stat.csv"), false)));
}

TEST_F(ExportRoundTripTest, CsvWritesRealsThatReadBackAsTheSameNumbers)
{
    run(QStringLiteral("CREATE TABLE r(label, v); INSERT INTO r VALUES ('0.1+0.2', 0.1 + 0.2), ('1.0/3', 1.0 / 3),"
                       " ('1e15+0.5', 1e15 + 0.5), ('2.0', 2.0), ('-0.0', -0.0), ('1e308*10', 1e308 * 10),"
                       " ('-1e308*10', -1e308 * 10), ('1e22', 1e22), ('int', 9007199254740993), ('min int', -9223372036854775808)"));
    show(QStringLiteral("r"));
    QFile file(exportShown(QStringLiteral("r.csv"), false, ';'));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("label;v\r\n0.1+0.2;0.30000000000000004\r\n1.0/3;0.3333333333333333\r\n"
                                         "1e15+0.5;1000000000000000.5\r\n2.0;2.0\r\n-0.0;-0.0\r\n1e308*10;9e999\r\n"
                                         "-1e308*10;-9e999\r\n1e22;1e+22\r\nint;9007199254740993\r\n"
                                         "min int;-9223372036854775808\r\n"));
}

TEST(ExportFormatReal, EveryDigitIsWrittenWhateverTheLocaleAndNeverInf)
{
    struct Case
    {
        double value;
        const char* seventeen;
        const char* shortest;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {0.1, "0.10000000000000001", "0.1"},
        {1.0 / 3, "0.33333333333333331", "0.3333333333333333"},
        {9007199254740992.0, "9007199254740992.0", "9007199254740992.0"},
        {-0.0, "-0.0", "-0.0"},
        {1e300, "1.0000000000000001e+300", "1e+300"},
        {5e-324, "4.9406564584124654e-324", "5e-324"},
        {std::numeric_limits<double>::infinity(), "9e999", "9e999"},
        {-std::numeric_limits<double>::infinity(), "-9e999", "-9e999"},
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seventeen);
        QByteArray seventeen;
        QByteArray shortest;
        ExportFormat::appendReal(c.value, ExportFormat::RealDigits::Seventeen, seventeen);
        ExportFormat::appendReal(c.value, ExportFormat::RealDigits::Shortest, shortest);
        EXPECT_EQ(seventeen, QByteArray(c.seventeen));
        EXPECT_EQ(shortest, QByteArray(c.shortest));
    }
}

TEST_F(ExportRoundTripTest, BytesThatAreNotUtf8AndEscapesComeBackByteForByteInAUtf8File)
{
    // Only a file in UTF-8 holds text bytes that are not UTF-8 as they were written.
    const QString file = makeDatabase(pathInHome(QStringLiteral("bytes.sqlite3")),
                                      QStringLiteral("CREATE TABLE \"odd \"\"name\"\"; x\"(\"a b\", v);"
                                                     "INSERT INTO \"odd \"\"name\"\"; x\" VALUES (1, CAST(x'FF41FE' AS TEXT)),"
                                                     " (2, 'x%41y'), (3, x'00FF'), (4, 'A' || char(0) || 'B'), (5, -0.0),"
                                                     " (6, 1e308 * 10), (7, 0.1 + 0.2)"));
    openFile(file);
    const QString script = exportShown(QStringLiteral("bytes.sql"), true);
    const QString copy = pathInHome(QStringLiteral("bytes copy.sqlite3"));
    ASSERT_EQ(shellReads(copy, script), QString());
    const QString query = QStringLiteral("SELECT * FROM \"odd \"\"name\"\"; x\" ORDER BY 1");
    EXPECT_EQ(valuesOf(copy, query), valuesOf(file, query));
}

// The whole file as SQL, read back by the sqlite3 shell into an empty database.
class DatabaseDumpTest : public ExportRoundTripTest
{
protected:
    // Dumps the open file through the export dialog's answer; returns the path.
    QString dumpShown(const QString& name)
    {
        const QString path = pathInHome(name);
        prompter.exportPaths = {path};
        delegate.exportDatabaseAction();
        [&] { EXPECT_TRUE(waitUntilIdle(delegate)); }();
        return path;
    }

    // Every table, view and index of two files hold the same: values with their types and
    // bits, rowids, the schema's statements and the file's numbers.
    static void expectSameDatabase(const QString& copy, const QString& original)
    {
        const QStringList checks = {
            QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name"),
            QStringLiteral("PRAGMA user_version"),
            QStringLiteral("PRAGMA application_id"),
        };
        for (const QString& query : checks)
            EXPECT_EQ(valuesOf(copy, query), valuesOf(original, query)) << qPrintable(query);
        sqlite3* handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(original).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        const DB::Connection connection(handle);
        const SqliteStatement names = prepareStatement(handle, QStringLiteral("SELECT name, type = 'view' OR sql LIKE '%WITHOUT ROWID%'"
                                                                             " OR sql LIKE 'CREATE VIRTUAL%' FROM sqlite_schema"
                                                                             " WHERE type IN ('table', 'view')"));
        int tablesCompared = 0;
        while (sqlite3_step(names.get()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)));
            const bool noRowid = sqlite3_column_int(names.get(), 1) != 0;
            const QString query = QStringLiteral("SELECT %1* FROM %2 ORDER BY 1")
                                      .arg(noRowid ? QString() : QStringLiteral("_rowid_, "), DB::quoteIdentifier(name));
            EXPECT_EQ(valuesOf(copy, query), valuesOf(original, query)) << qPrintable(query);
            ++tablesCompared;
        }
        EXPECT_GT(tablesCompared, 0);
        EXPECT_EQ(valuesOf(copy, QStringLiteral("PRAGMA integrity_check")), "text 'ok' 6f6b | \n");
    }
};

TEST_F(DatabaseDumpTest, ShellReadsBackTheSameTablesValuesTypesAndSchema)
{
    const QString original = makeDatabase(
        pathInHome(QStringLiteral("whole.sqlite3")),
        QStringLiteral(
            "PRAGMA user_version = 7; PRAGMA application_id = 1234;"
            "CREATE TABLE \"odd \"\"name\"\"; x\"(\"a b\" INTEGER, \"select\", v REAL);"
            "INSERT INTO \"odd \"\"name\"\"; x\" VALUES (1, 'text', 0.1 + 0.2), (2, x'00ff', 1.0 / 3), (3, NULL, NULL),"
            " (9223372036854775807, -0.0, 1e300), (-9223372036854775808, 1e308 * 10, -1e308 * 10),"
            " (6, 'A' || char(0) || 'B', 2.0), (7, 'cr' || char(13) || 'lf' || char(13, 10), 5e-324),"
            " (8, 'Grüße ☃', 9007199254740993), (9, CAST(x'FF41' AS TEXT), ''), (10, x'', 'it''s');"
            // AUTOINCREMENT remembers a key no row holds any more.
            "CREATE TABLE auto(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
            "INSERT INTO auto(name) VALUES ('a'), ('b'), ('c'); DELETE FROM auto WHERE id = 3;"
            // Rowids with a gap, in a table without a key.
            "CREATE TABLE plain(x); INSERT INTO plain VALUES ('one'), ('two'), ('three'); DELETE FROM plain WHERE x = 'two';"
            "CREATE TABLE wr(k TEXT PRIMARY KEY, v) WITHOUT ROWID; INSERT INTO wr VALUES ('b', 1.5), ('a', x'01');"
            "CREATE TABLE gen(a INTEGER, twice AS (a * 2) VIRTUAL, s TEXT GENERATED ALWAYS AS (a || '!') STORED, b);"
            "INSERT INTO gen(a, b) VALUES (1, 'x'), (NULL, 2);"
            "CREATE INDEX \"by v\" ON \"odd \"\"name\"\"; x\"(v);"
            "CREATE VIEW v1 AS SELECT * FROM auto; CREATE VIEW v2 AS SELECT count(*) AS n FROM v1;"
            "CREATE TRIGGER logged AFTER INSERT ON auto BEGIN INSERT INTO plain VALUES (new.name); END;"
            "CREATE VIRTUAL TABLE docs USING fts5(body); INSERT INTO docs VALUES ('hello world'), ('other words');"
            "ANALYZE;"));
    openFile(original);
    const QString dump = dumpShown(QStringLiteral("whole.sql"));
    EXPECT_TRUE(message.text().contains(QStringLiteral(" rows exported"))) << qPrintable(message.text());
    const QString copy = pathInHome(QStringLiteral("whole copy.sqlite3"));
    ASSERT_EQ(shellReads(copy, dump), QString());
    expectSameDatabase(copy, original);
    // The copy works as the original: full-text search, the next AUTOINCREMENT key, the trigger.
    EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT body FROM docs WHERE docs MATCH 'hello'")),
              valuesOf(original, QStringLiteral("SELECT body FROM docs WHERE docs MATCH 'hello'")));
    EXPECT_EQ(shellReads(copy, writeScript(QStringLiteral("INSERT INTO auto(name) VALUES ('d');"))), QString());
    EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT max(id) FROM auto")), "integer 4 34 | \n");
    EXPECT_EQ(valuesOf(copy, QStringLiteral("SELECT x FROM plain WHERE x = 'd'")), "text 'd' 64 | \n");
}

TEST_F(DatabaseDumpTest, RealDatabasesComeBackWhole)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    for (const char* fileName : {"Chinook_Sqlite.sqlite", "Northwind_small.sqlite"}) {
        SCOPED_TRACE(fileName);
        const QString path = copyTestData(QString::fromUtf8(fileName), homePath());
        openFile(path);
        const QString dump = dumpShown(QStringLiteral("real-dump.sql"));
        const QString copy = pathInHome(QStringLiteral("real-dump.db"));
        QFile::remove(copy);
        ASSERT_EQ(shellReads(copy, dump), QString());
        expectSameDatabase(copy, path);
    }
}

TEST_F(DatabaseDumpTest, StoppedOrFailedDumpLeavesNoFileAndKeepsOneThatWasThere)
{
    const QString file = makeDatabase(pathInHome(QStringLiteral("stopped.sqlite3")),
                                      QStringLiteral("CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                                     " WHERE i < 5000) INSERT INTO t SELECT i FROM n"));
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &handle), SQLITE_OK);
    const DB::Connection connection(handle);
    const QString target = pathInHome(QStringLiteral("kept.sql"));
    {
        QFile before(target);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("before");
    }
    int looks = 0;
    const ExportWriter::Outcome stopped =
        DatabaseDump(handle, target).write([](qint64) {}, [&looks] { return ++looks > 2; });
    EXPECT_EQ(stopped.code, SQLITE_INTERRUPT);
    EXPECT_GT(stopped.rows, 0);
    EXPECT_LT(stopped.rows, 5000);
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("before"));
    // The read transaction is let go: the connection can write again at once.
    EXPECT_EQ(sqlite3_exec(handle, "INSERT INTO t VALUES (0)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(sqlite3_get_autocommit(handle));

    const QString unwritable = pathInHome(QStringLiteral("no such folder/dump.sql"));
    const ExportWriter::Outcome failed = DatabaseDump(handle, unwritable).write([](qint64) {}, [] { return false; });
    EXPECT_EQ(failed.code, SQLITE_CANTOPEN);
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}
