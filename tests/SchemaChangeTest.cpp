#include "TestHome.h"

#include "db/DB.h"
#include "db/SchemaChange.h"
#include "db/SchemaRun.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"

#include <QCryptographicHash>
#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Artists with indexes, a trigger, views, a child table whose rows go with their artist
// (ON DELETE CASCADE), generated columns and an AUTOINCREMENT key whose counter is ahead of
// the rows; a WITHOUT ROWID table beside. Foreign keys are on.
const char* const kFixture = R"sql(
CREATE TABLE artist(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    country TEXT DEFAULT 'NZ',
    born INTEGER,
    shout TEXT GENERATED ALWAYS AS (upper(name)) VIRTUAL,
    size INT AS (length(name)) STORED,
    note
);
CREATE TABLE log(id INTEGER PRIMARY KEY, what TEXT);
CREATE TABLE album(id INTEGER PRIMARY KEY, artist_id INTEGER REFERENCES artist(id) ON DELETE CASCADE ON UPDATE CASCADE, title TEXT);
CREATE INDEX artist_name ON artist(name);
CREATE INDEX artist_country ON artist(country COLLATE NOCASE DESC);
CREATE UNIQUE INDEX artist_born ON artist(born) WHERE born IS NOT NULL;
CREATE TRIGGER artist_renamed AFTER UPDATE OF name ON artist BEGIN INSERT INTO log(what) VALUES ('renamed ' || new.name); END;
CREATE TRIGGER album_added AFTER INSERT ON album BEGIN INSERT INTO log(what) VALUES ('album ' || new.title); END;
CREATE VIEW artist_albums AS SELECT artist.name, album.title FROM artist JOIN album ON album.artist_id = artist.id;
CREATE VIEW born_view AS SELECT name, born FROM artist;
CREATE TABLE tag(album_id INTEGER, label TEXT, weight REAL, PRIMARY KEY (album_id, label)) WITHOUT ROWID;
INSERT INTO artist(name, country, born, note) VALUES ('Ädele', 'UK', 1988, 1), ('Björk', 'IS', 1965, 'x'), ('Lorde', NULL, NULL, 2.5),
    ('Gone', 'NZ', 1900, X'00ff'), ('Kiri', 'nz', 1944, NULL);
DELETE FROM artist WHERE name = 'Gone';
INSERT INTO artist(name) VALUES ('Last');
DELETE FROM artist WHERE name = 'Last';
INSERT INTO album(artist_id, title) VALUES (1, '19'), (1, '21'), (2, 'Debut'), (3, 'Melodrama'), (5, 'Aria');
INSERT INTO tag VALUES (1, 'pop', 1.5), (1, 'soul', 2), (3, 'art', NULL);
)sql";

class SchemaChangeTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        m_path = pathInHome(QStringLiteral("fixture.db"));
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(m_connection.open(m_path), SQLITE_OK);
        exec(kFixture);
        exec("PRAGMA foreign_keys = ON");
    }

    sqlite3* db() const { return m_connection.handle(); }
    void exec(const char* sql) const
    {
        ASSERT_EQ(sqlite3_exec(db(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db()) << "\n" << sql;
    }
    QStringList rows(const QString& sql) const
    {
        QStringList result;
        SqliteStatement statement = prepareStatement(db(), sql);
        EXPECT_TRUE(statement) << sqlite3_errmsg(db()) << " " << sql.toStdString();
        while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
            QStringList values;
            for (int column = 0; column < sqlite3_column_count(statement.get()); ++column)
                values.append(columnValue(statement.get(), column).toString());
            result.append(values.join(u'|'));
        }
        return result;
    }
    QString scalar(const QString& sql) const
    {
        const QStringList all = rows(sql);
        return all.isEmpty() ? QString() : all.first();
    }
    QByteArray fileHash() const
    {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    SchemaChange::Context context(const QString& table) const
    {
        QString message;
        std::optional<SchemaChange::Context> read = SchemaChange::readContext(db(), table, message);
        EXPECT_TRUE(read.has_value()) << message.toStdString();
        return read.value_or(SchemaChange::Context());
    }
    SchemaRun::Outcome run(const SchemaScript& script) const
    {
        SchemaRun run(db(), script);
        const SchemaRun::Outcome outcome = run.run({});
        if (!outcome.ok())
            run.settle();
        return outcome;
    }
    // The statements SQLite was asked to run while `job` ran, as it was given them.
    QStringList traced(const std::function<void()>& job) const
    {
        QStringList statements;
        sqlite3_trace_v2(
            db(), SQLITE_TRACE_STMT,
            [](unsigned, void* list, void* statement, void*) {
                const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                // A trigger's own statements are reported as comments; they are no statement of the script.
                if (text && qstrncmp(text, "--", 2) != 0)
                    static_cast<QStringList*>(list)->append(QString::fromUtf8(text));
                return 0;
            },
            &statements);
        job();
        sqlite3_trace_v2(db(), 0, nullptr, nullptr);
        return statements;
    }
    // Each value of the columns with its type, row by row in rowid order.
    QStringList typedValues(const QString& table, const QStringList& columns) const
    {
        QStringList terms;
        for (const QString& column : columns)
            terms.append(QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(column));
        return rows(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(terms.join(QStringLiteral(", ")), table));
    }
    QStringList objectNames() const
    {
        return rows(QStringLiteral("SELECT type || ' ' || name FROM sqlite_schema ORDER BY type, name"));
    }

    QString m_path;
    SqliteConnection m_connection;
};

// Lists shown one item a line when a comparison fails.
std::string lines(const QStringList& list)
{
    return list.join(u'\n').toStdString();
}

TableDesign changed(const SchemaChange::Context& context, const std::function<void(TableDesign&)>& change)
{
    TableDesign design = *context.design;
    change(design);
    return design;
}

// Reshapes that ALTER TABLE cannot do: the table is rebuilt and everything around it stays.
TEST_F(SchemaChangeTest, ARebuildKeepsRowsDependentsChildRowsAndTheCounter)
{
    struct Case
    {
        const char* what;
        std::function<void(TableDesign&)> change;
        QStringList keptColumns;     // whose values and types stay as they were
        QStringList goneObjects;     // what the change takes away with the consent asked for
        QString renamedCountry;      // the name the column country has afterwards
    };
    const Case cases[] = {
        {"drop a column that an index and a view use",
         [](TableDesign& d) { d.columns.removeAt(d.indexOf(QStringLiteral("born"))); },
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("country"), QStringLiteral("note")},
         {QStringLiteral("index artist_born"), QStringLiteral("view born_view")},
         QString()},
        {"change a type", [](TableDesign& d) { d.columns[d.indexOf(QStringLiteral("born"))].type = QStringLiteral("TEXT"); },
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("country"), QStringLiteral("note")}, {}, QString()},
        {"reorder, rename and add a NOT NULL column",
         [](TableDesign& d) {
             d.columns.move(d.indexOf(QStringLiteral("note")), 1);
             d.columns[d.indexOf(QStringLiteral("country"))].name = QStringLiteral("land");
             ColumnDesign added;
             added.name = QStringLiteral("rank");
             added.type = QStringLiteral("INTEGER");
             added.notNull = true;
             added.defaultValue = QStringLiteral("(0)");
             d.columns.append(added);
         },
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("country"), QStringLiteral("born"), QStringLiteral("note")},
         {},
         QStringLiteral("land")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("SAVEPOINT fixture");
        const SchemaChange::Context before = context(QStringLiteral("artist"));
        const QStringList valuesBefore = typedValues(QStringLiteral("artist"), c.keptColumns);
        const QString counter = scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'artist'"));
        const QStringList albums = rows(QStringLiteral("SELECT * FROM album ORDER BY id"));
        QStringList objectsAfter = objectNames();
        for (const QString& gone : c.goneObjects)
            objectsAfter.removeAll(gone);
        exec("RELEASE fixture");

        const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, c.change));
        ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
        EXPECT_TRUE(plan.rebuild);
        QStringList dependents;
        for (const SchemaDependent& dependent : plan.dependents)
            dependents.append(dependent.type + u' ' + dependent.name);
        EXPECT_EQ(lines(dependents), lines(c.goneObjects));

        const SchemaRun::Outcome outcome = run(plan.script);
        ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString() << " in " << outcome.statement.toStdString();

        EXPECT_EQ(lines(rows(QStringLiteral("SELECT * FROM album ORDER BY id"))), lines(albums)) << "the children's ON DELETE never fired";
        EXPECT_TRUE(rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
        EXPECT_EQ(lines(objectNames()), lines(objectsAfter));
        QStringList keptNow = c.keptColumns;
        if (!c.renamedCountry.isEmpty())
            keptNow.replaceInStrings(QStringLiteral("country"), c.renamedCountry);
        EXPECT_EQ(lines(typedValues(QStringLiteral("artist"), keptNow)), lines(valuesBefore));
        EXPECT_EQ(scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'artist'")), counter);
        EXPECT_EQ(rows(QStringLiteral("SELECT shout, size FROM artist WHERE id = 2")), QStringList{QStringLiteral("BJöRK|5")})
            << "generated columns are worked out again";
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM artist_albums")), QStringList{QStringLiteral("5")});
        // The triggers still fire.
        exec("UPDATE artist SET name = 'Adele' WHERE id = 1");
        EXPECT_EQ(scalar(QStringLiteral("SELECT what FROM log ORDER BY id DESC LIMIT 1")), QStringLiteral("renamed Adele"));

        // Back to the fixture for the next case.
        m_connection.close();
        QFile::remove(m_path);
        SetUp();
    }
}

TEST_F(SchemaChangeTest, WhatRunsIsExactlyThePreviewStatementForStatement)
{
    const SchemaChange::Context before = context(QStringLiteral("artist"));
    const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
        d.columns[d.indexOf(QStringLiteral("name"))].type = QStringLiteral("VARCHAR(80)");
        d.columns[d.indexOf(QStringLiteral("note"))].name = QStringLiteral("remark");
    }));
    ASSERT_TRUE(plan.ok());
    SchemaRun::Outcome outcome;
    QStringList ran = traced([&] { outcome = run(plan.script); });
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    // Before its statements the run reads the schema's version and the foreign key setting, to
    // refuse a script made for another schema: reads that change nothing.
    const qsizetype first = ran.indexOf(plan.script.statements().first());
    ASSERT_GE(first, 0) << lines(ran);
    for (const QString& read : ran.first(first))
        EXPECT_TRUE(read.startsWith(QStringLiteral("SELECT")) || !read.contains(u'=')) << read.toStdString();
    EXPECT_EQ(lines(ran.sliced(first)), lines(plan.script.statements()));
    EXPECT_EQ(plan.script.statements().first(), QStringLiteral("PRAGMA foreign_keys = OFF"));
    EXPECT_EQ(plan.script.statements().last(), QStringLiteral("PRAGMA foreign_keys = ON"));
    EXPECT_EQ(plan.script.body.filter(QStringLiteral("PRAGMA foreign_key_check")),
              (QStringList{QStringLiteral("PRAGMA foreign_key_check(artist)"), QStringLiteral("PRAGMA foreign_key_check(album)")}))
        << "the table's keys and its children's";
}

TEST_F(SchemaChangeTest, TheNewTableTakesTheOldOnesNameOnlyAfterTheOldOneIsGone)
{
    const SchemaChange::Context before = context(QStringLiteral("artist"));
    const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
        d.columns[d.indexOf(QStringLiteral("born"))].type = QStringLiteral("TEXT");
    }));
    const QStringList& body = plan.script.body;
    auto startingWith = [&body](const char* beginning) {
        for (qsizetype place = 0; place < body.size(); ++place) {
            if (body[place].startsWith(QLatin1String(beginning)))
                return place;
        }
        return qsizetype(-1);
    };
    const qsizetype create = startingWith("CREATE TABLE artist_new (");
    const qsizetype copy = startingWith("INSERT INTO artist_new (id, ");
    const qsizetype drop = body.indexOf(QStringLiteral("DROP TABLE artist"));
    const qsizetype rename = body.indexOf(QStringLiteral("ALTER TABLE artist_new RENAME TO artist"));
    const qsizetype index = body.indexOf(QStringLiteral("CREATE INDEX artist_name ON artist(name)"));
    const qsizetype check = body.indexOf(QStringLiteral("PRAGMA foreign_key_check(artist)"));
    EXPECT_TRUE(create >= 0 && create < copy && copy < drop && drop < rename && rename < index && index < check)
        << plan.script.text().toStdString();
    EXPECT_EQ(body.filter(QStringLiteral("RENAME TO")).size(), 1) << "the old table is never renamed";
    EXPECT_TRUE(plan.script.before.contains(QStringLiteral("PRAGMA foreign_keys = OFF")))
        << "switched off before the transaction, where it takes effect";
}

TEST_F(SchemaChangeTest, AViolatedForeignKeyRollsEverythingBackAndNamesIt)
{
    const SchemaChange::Context before = context(QStringLiteral("album"));
    exec("DELETE FROM log");  // no album's artist is a row of log then
    const QByteArray hash = fileHash();
    const QString albumSql = scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'album'"));
    const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
        d.columns[d.indexOf(QStringLiteral("artist_id"))].foreignKey = QStringLiteral("log(id)");
    }));
    ASSERT_TRUE(plan.ok());
    const SchemaRun::Outcome outcome = run(plan.script);
    EXPECT_EQ(outcome.code, SQLITE_CONSTRAINT_FOREIGNKEY);
    ASSERT_FALSE(outcome.violations.isEmpty());
    EXPECT_EQ(outcome.violations.first(), QStringLiteral("album, 1, log"));
    EXPECT_EQ(fileHash(), hash);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'album'")),
              albumSql) << "the table is as it was";
}

TEST_F(SchemaChangeTest, AViolationElsewhereInTheFileDoesNotBlockTheChange)
{
    exec("PRAGMA foreign_keys = OFF");
    exec("CREATE TABLE orphan(x INTEGER REFERENCES log(id)); INSERT INTO orphan VALUES (999)");
    exec("PRAGMA foreign_keys = ON");
    const SchemaChange::Context before = context(QStringLiteral("artist"));
    const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
        d.columns[d.indexOf(QStringLiteral("born"))].type = QStringLiteral("TEXT");
    }));
    const SchemaRun::Outcome outcome = run(plan.script);
    EXPECT_TRUE(outcome.ok()) << outcome.message.toStdString();
}

TEST_F(SchemaChangeTest, AFailingStepOrAnOpenTransactionLeavesTheFileAsItWas)
{
    const SchemaChange::Context before = context(QStringLiteral("artist"));
    const QByteArray hash = fileHash();
    {
        SCOPED_TRACE("a NOT NULL column without a default: the copy fails half way");
        const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
            d.columns[d.indexOf(QStringLiteral("country"))].notNull = true;
        }));
        const SchemaRun::Outcome outcome = run(plan.script);
        EXPECT_EQ(outcome.code & 0xff, SQLITE_CONSTRAINT);
        EXPECT_TRUE(outcome.statement.startsWith(QStringLiteral("INSERT INTO artist_new")));
        EXPECT_EQ(fileHash(), hash);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA legacy_alter_table")), QStringLiteral("0"));
    }
    {
        SCOPED_TRACE("the console's transaction is open: foreign keys could not be switched off");
        const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
            d.columns[d.indexOf(QStringLiteral("born"))].type = QStringLiteral("TEXT");
        }));
        exec("BEGIN");
        const SchemaRun::Outcome outcome = run(plan.script);
        EXPECT_EQ(outcome.code, SQLITE_MISUSE);
        EXPECT_EQ(outcome.statementsRun, 0);
        EXPECT_FALSE(sqlite3_get_autocommit(db())) << "the user's transaction stays theirs";
        exec("ROLLBACK");
        EXPECT_EQ(fileHash(), hash);
    }
    {
        SCOPED_TRACE("the schema changed since the change was prepared");
        const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
            d.columns[d.indexOf(QStringLiteral("born"))].type = QStringLiteral("TEXT");
        }));
        exec("CREATE TABLE other(x)");
        EXPECT_EQ(run(plan.script).code, SQLITE_SCHEMA);
        exec("PRAGMA foreign_keys = OFF");
        const SchemaChange::Plan again = SchemaChange::modifyTable(context(QStringLiteral("artist")), changed(before, [](TableDesign& d) {
            d.columns[d.indexOf(QStringLiteral("born"))].type = QStringLiteral("TEXT");
        }));
        exec("PRAGMA foreign_keys = ON");
        EXPECT_EQ(run(again.script).code, SQLITE_SCHEMA) << "made while foreign keys were off";
        exec("PRAGMA foreign_keys = OFF");
        EXPECT_EQ(run(plan.script).code, SQLITE_SCHEMA);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("0")) << "a refused change leaves the setting as it was";
        EXPECT_EQ(scalar(QStringLiteral("SELECT type FROM pragma_table_info('artist') WHERE name = 'born'")),
                  QStringLiteral("INTEGER"));
    }
}

TEST_F(SchemaChangeTest, RenamesAndAnAllowedAddedColumnUseAlterTable)
{
    const SchemaChange::Context before = context(QStringLiteral("artist"));
    const QStringList values = typedValues(QStringLiteral("artist"), {QStringLiteral("name"), QStringLiteral("born")});
    const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
        d.name = QStringLiteral("singer");
        d.columns[d.indexOf(QStringLiteral("born"))].name = QStringLiteral("year of birth");
        ColumnDesign added;
        added.name = QStringLiteral("label");
        added.type = QStringLiteral("TEXT");
        added.defaultValue = QStringLiteral("'none'");
        d.columns.append(added);
    }));
    ASSERT_TRUE(plan.ok());
    EXPECT_FALSE(plan.rebuild);
    EXPECT_EQ(plan.script.body, (QStringList{QStringLiteral("ALTER TABLE artist RENAME COLUMN born TO \"year of birth\""),
                                             QStringLiteral("ALTER TABLE artist ADD COLUMN label TEXT DEFAULT 'none'"),
                                             QStringLiteral("ALTER TABLE artist RENAME TO singer")}));
    ASSERT_TRUE(run(plan.script).ok());
    EXPECT_EQ(typedValues(QStringLiteral("singer"), {QStringLiteral("name"), QStringLiteral("\"year of birth\"")}), values);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM born_view")), QStringList{QStringLiteral("4")})
        << "views follow the renames";
}

// A rebuild copies every value as stored, byte for byte: the REALs SQLite keeps (0.1+0.2,
// infinity, -0.0), texts holding NUL or bytes that are no UTF-8, a "%41", BLOBs.
TEST_F(SchemaChangeTest, ARebuildKeepsEveryValueByteForByte)
{
    exec(R"sql(CREATE TABLE "odd ""vals"""(k INTEGER PRIMARY KEY, "v al" ANY, gone);
               INSERT INTO "odd ""vals"""(k, "v al") VALUES (1, 0.1 + 0.2), (2, 1e308 * 10), (3, -0.0),
                   (4, 'A' || char(0) || 'B'), (5, CAST(x'FF41FE' AS TEXT)), (6, 'x%41y'), (7, x'00FF10'), (8, NULL),
                   (9, -9223372036854775808);)sql");
    const QString table = QStringLiteral("odd \"vals\"");
    const QString valuesQuery = QStringLiteral("SELECT k || ':' || typeof(\"v al\") || ':' || hex(\"v al\") FROM \"odd \"\"vals\"\"\" ORDER BY k");
    const QStringList values = rows(valuesQuery);
    ASSERT_EQ(values.size(), 9);
    const SchemaChange::Context before = context(table);
    ASSERT_TRUE(before.design.has_value());
    const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
        d.columns.removeLast();  // a dropped column: a rebuild
    }));
    ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
    const SchemaRun::Outcome outcome = run(plan.script);
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString() << "\n" << plan.script.text().toStdString();
    EXPECT_EQ(rows(valuesQuery), values);
}

TEST_F(SchemaChangeTest, OddNamesAndAWithoutRowidTableRoundTrip)
{
    exec(R"sql(CREATE TABLE "my ""odd"" table"("naïve col" TEXT, "select" INTEGER PRIMARY KEY, [a b] REAL);
               CREATE INDEX "odd index" ON "my ""odd"" table"("naïve col");
               INSERT INTO "my ""odd"" table" VALUES ('ü', 7, 1.25), ('x''y', 9, NULL);)sql");
    struct Case
    {
        const char* table;
        QStringList columns;
    };
    const Case cases[] = {
        {"my \"odd\" table", {QStringLiteral("\"naïve col\""), QStringLiteral("\"select\""), QStringLiteral("[a b]")}},
        {"tag", {QStringLiteral("album_id"), QStringLiteral("label"), QStringLiteral("weight")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        const SchemaChange::Context before = context(table);
        ASSERT_TRUE(before.design.has_value());
        QStringList terms;
        for (const QString& column : c.columns)
            terms.append(QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(column));
        const QString valuesQuery = QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(terms.join(u','), DB::quoteIdentifier(table));
        const QStringList values = rows(valuesQuery);
        // Reversed columns, the last one's type changed.
        const SchemaChange::Plan plan = SchemaChange::modifyTable(before, changed(before, [](TableDesign& d) {
            std::reverse(d.columns.begin(), d.columns.end());
            d.columns[0].type = QStringLiteral("BLOB");
        }));
        ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
        const SchemaRun::Outcome outcome = run(plan.script);
        ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString() << "\n" << plan.script.text().toStdString();
        EXPECT_EQ(rows(valuesQuery), values);
        QString message;
        const std::optional<TableDesign> after = TableDesign::read(db(), table, message);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->name, table);
        EXPECT_EQ(after->withoutRowid, before.design->withoutRowid);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT tbl_name FROM sqlite_schema WHERE name = 'odd index'")),
              QStringLiteral("my \"odd\" table"));
}

TEST_F(SchemaChangeTest, WhatCannotBeDoneIsRefusedWithItsReason)
{
    const SchemaChange::Context artist = context(QStringLiteral("artist"));
    struct Case
    {
        const char* what;
        std::function<void(TableDesign&)> change;
    };
    const Case cases[] = {
        {"a column named twice", [](TableDesign& d) { d.columns[1].name = QStringLiteral("ID"); }},
        {"no columns", [](TableDesign& d) { d.columns.clear(); }},
        {"a name another object has", [](TableDesign& d) { d.name = QStringLiteral("born_view"); }},
        {"a STRICT table with a type it does not allow", [](TableDesign& d) {
             d.strict = true;
             for (ColumnDesign& column : d.columns)
                 column.type = QStringLiteral("INTEGER");
             d.columns[1].type = QStringLiteral("VARCHAR(10)");
         }},
        {"AUTOINCREMENT off the rowid", [](TableDesign& d) { d.columns[1].autoincrement = true; }},
        {"dropping the key that another table's foreign key names",
         [](TableDesign& d) { d.columns.removeAt(0); }},
        {"a rename onto a column still there", [](TableDesign& d) {
             d.columns[1].name = QStringLiteral("country");
             d.columns[2].name = QStringLiteral("land");
             d.columns[2].type = QStringLiteral("TEXT NOT NULL");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SchemaChange::Plan plan = SchemaChange::modifyTable(artist, changed(artist, c.change));
        EXPECT_FALSE(plan.ok());
        EXPECT_TRUE(plan.script.isEmpty());
    }
}

TEST_F(SchemaChangeTest, DropAndRenameNameWhatGoesWithThem)
{
    const SchemaChange::Plan drop = SchemaChange::drop(context(QStringLiteral("artist")), QStringLiteral("table"), QStringLiteral("artist"));
    QStringList named;
    for (const SchemaDependent& dependent : drop.dependents)
        named.append(dependent.type + u' ' + dependent.name);
    for (const char* expected : {"index artist_name", "index artist_born", "trigger artist_renamed", "view artist_albums", "view born_view"})
        EXPECT_TRUE(named.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(named.contains(QStringLiteral("foreign key album.artist_id")));
    EXPECT_EQ(drop.script.body, QStringList{QStringLiteral("DROP TABLE artist")});
    // Dropped with the child's ON DELETE CASCADE in force, the child's rows stay.
    const QStringList albums = rows(QStringLiteral("SELECT * FROM album ORDER BY id"));
    ASSERT_TRUE(run(drop.script).ok());
    EXPECT_EQ(lines(rows(QStringLiteral("SELECT * FROM album ORDER BY id"))), lines(albums));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    m_connection.close();
    QFile::remove(m_path);
    SetUp();

    const SchemaChange::Context whole = context(QString());
    const SchemaChange::Plan rename = SchemaChange::rename(whole, QStringLiteral("index"), QStringLiteral("artist_born"), QStringLiteral("born once"));
    ASSERT_TRUE(rename.ok());
    ASSERT_TRUE(run(rename.script).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'artist' AND sql LIKE '%UNIQUE%'")),
              QStringLiteral("CREATE UNIQUE INDEX \"born once\" ON artist(born) WHERE born IS NOT NULL"));

    IndexDesign index;
    index.name = QStringLiteral("by name");
    index.table = QStringLiteral("artist");
    index.unique = true;
    index.parts = {{QStringLiteral("name"), true, QStringLiteral("NOCASE")}, {QStringLiteral("id"), false, QString()}};
    index.where = QStringLiteral("born > 1950");
    EXPECT_EQ(index.statement(), QStringLiteral("CREATE UNIQUE INDEX \"by name\" ON artist (name COLLATE NOCASE DESC, id) WHERE born > 1950"));
    ASSERT_TRUE(run(SchemaChange::createIndex(index, context(QString())).script).ok());

    const SchemaChange::Plan view = SchemaChange::createView(QStringLiteral("old ones"), QStringLiteral("SELECT name FROM artist WHERE born < 1970;\n"), context(QString()));
    ASSERT_TRUE(run(view.script).ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM \"old ones\" ORDER BY 1")), (QStringList{QStringLiteral("Björk"), QStringLiteral("Kiri")}));
}

}  // namespace
