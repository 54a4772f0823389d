/*
 * Tests RowWriter::apply on the shared connection while a second connection to the same file
 * writes between a change and its undo. Each applied change returns a ChangeOutcome whose undo is
 * itself a change. Applying that undo must fail, setting changedSince and leaving newer data
 * alone, when the rows no longer hold what the change wrote. Otherwise it must put back the held
 * values with their type and bytes. The tests also check that side effects on other rows are
 * reported, that several cells succeed or fail as one, and that held values stop once their total
 * passes a byte bound.
 */
#include "RowChanges.h"
#include "TestHome.h"

#include "db/DB.h"
#include "db/RowWriter.h"
#include "db/SqliteStatement.h"

#include <QFile>

#include <sqlite3.h>

// Undo on a connection, while other connections write to the same file.
class RowUndoTest : public MappingTest
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        // Every test starts from table t with ids 1 to 3, which the undo-conflict cases edit and
        // delete.
        run(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v, w);"
                           "INSERT INTO t VALUES (1, 'one', 10), (2, 'two', 20), (3, 'three', 30);"));
        sqlite3* other = nullptr;
        // The second connection opens mapping.sqlite3 in the test home, so that elsewhere() writes
        // to the file the tested connection uses.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(pathInHome(QStringLiteral("mapping.sqlite3"))).constData(), &other), SQLITE_OK);
        m_other.reset(other);
    }

    // The connection every apply() goes through, and whose autocommit state the tests check.
    static sqlite3* connection() { return DB::getDatabase(); }

    // Another program writes to the file.
    void elsewhere(const char* sql) { ASSERT_EQ(sqlite3_exec(m_other.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // The default bound is RowWriter::kMostBytesHeld; the last test passes smaller bounds so that
    // held values go past it.
    static ChangeOutcome apply(const RowChange& change, qint64 mostBytesHeld = RowWriter::kMostBytesHeld)
    {
        return RowWriter::apply(connection(), change, mostBytesHeld);
    }

    DB::Connection m_other;
};

// Each case applies a change, lets the other connection overwrite the same row, and expects the
// undo to fail with changedSince while the newer data stays.
TEST_F(RowUndoTest, UndoIsRefusedWhenTheRowNoLongerHoldsWhatTheChangeWrote)
{
    struct Case
    {
        const char* name;
        RowChange change;
        const char* laterWrite;  // by another connection, after the change
        const char* kept;        // a query showing the newer data, unchanged by the refused undo
        const char* expected;
    };
    // In "another type" the change wrote the text "5" and the later write stores the integer 5;
    // quote() shows 5 unquoted. The refused undo shows that the comparison looks at the type, not
    // only the text. In "inserted row changed", editing the inserted row is enough to refuse
    // deleting it.
    const Case cases[] = {
        {"same cell, new value", setValues("t", {{qint64(1)}}, {"v"}, QStringLiteral("mine")),
         "UPDATE t SET v = 'theirs' WHERE id = 1", "SELECT quote(v) FROM t WHERE id = 1", "'theirs'"},
        // The same text as a number of the same look is another value.
        {"same cell, another type", setValues("t", {{qint64(2)}}, {"w"}, QStringLiteral("5")),
         "UPDATE t SET w = 5 WHERE id = 2", "SELECT quote(w) FROM t WHERE id = 2", "5"},
        {"row gone", setValues("t", {{qint64(3)}}, {"v"}, QStringLiteral("mine")), "DELETE FROM t WHERE id = 3",
         "SELECT count(*) FROM t WHERE id = 3", "0"},
        {"inserted row changed", insertRow("t"), "UPDATE t SET v = 'theirs' WHERE id = (SELECT max(id) FROM t)",
         "SELECT quote(v) FROM t WHERE id = (SELECT max(id) FROM t)", "'theirs'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeOutcome done = apply(c.change);
        ASSERT_TRUE(done.ok()) << qPrintable(done.message);
        ASSERT_TRUE(done.undoable);
        elsewhere(c.laterWrite);
        const ChangeOutcome undone = apply(done.undo);
        EXPECT_FALSE(undone.ok());
        EXPECT_TRUE(undone.changedSince);
        EXPECT_EQ(scalar(QString::fromUtf8(c.kept)), QString::fromUtf8(c.expected));
        // Autocommit back at 1 means the refused undo left no transaction open.
        EXPECT_EQ(sqlite3_get_autocommit(connection()), 1);
    }
    // Unchanged since, the same undo is made.
    const ChangeOutcome done = apply(setValues("t", {{qint64(1)}}, {"w"}, 2.5));
    // w of row 1 held the integer 10; quote() gives 10, not '10', so the undo restored the type
    // too.
    ASSERT_TRUE(apply(done.undo).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT quote(w) FROM t WHERE id = 1")), QStringLiteral("10"));
}

TEST_F(RowUndoTest, UndoOfAnInsertionDeletesOnlyTheRowItInserted)
{
    // The row inserted inside a transaction is rolled back; another row takes its rowid.
    run(QStringLiteral("BEGIN"));
    // The key 4 comes after the three rows made in SetUp.
    const ChangeOutcome inserted = apply(insertRow("t"));
    ASSERT_TRUE(inserted.ok());
    EXPECT_EQ(inserted.newKey, QVariantList{qint64(4)});
    // After the rollback, another connection inserts a different row with id 4. The undo must see
    // that this is not the row it inserted, and so leave it in place.
    run(QStringLiteral("ROLLBACK"));
    elsewhere("INSERT INTO t VALUES (4, 'someone else''s', 40)");
    const ChangeOutcome undone = apply(inserted.undo);
    EXPECT_TRUE(undone.changedSince);
    EXPECT_EQ(scalar(QStringLiteral("SELECT v FROM t WHERE id = 4")), QStringLiteral("someone else's"));

    // Deleted rows put back never replace a row that has taken their key since, even where
    // the table itself would replace it.
    run(QStringLiteral("CREATE TABLE r(id INTEGER PRIMARY KEY ON CONFLICT REPLACE, v); INSERT INTO r VALUES (1, 'old')"));
    // Table r resolves key conflicts by replacing rows, so a plain re-insert of row 1 would
    // overwrite 'new'. The undo is still expected to be refused.
    const ChangeOutcome deleted = apply(deleteRows("r", {{qint64(1)}}));
    ASSERT_TRUE(deleted.undoable);
    elsewhere("INSERT INTO r VALUES (1, 'new')");
    EXPECT_FALSE(apply(deleted.undo).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT v FROM r WHERE id = 1")), QStringLiteral("new"));
}

TEST_F(RowUndoTest, HeldValuesComeBackWithTheirTypeAndBytes)
{
    // Texts that are not valid in the file's encoding, numbers whose text would round,
    // BLOBs, empty texts; in files of each encoding.
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        // The 10000 random rows get rowids 1 to 10000, and the eight explicit values get 10001 to
        // 10008 in order, so 10008 rows in all. For example, 10001 is the cast bytes and 10002 is
        // 0.1 + 0.2.
        const QString path = makeDatabase(
            pathInHome(QString::fromLatin1(encoding) + QStringLiteral(".sqlite3")),
            QStringLiteral("PRAGMA encoding = '%1'; CREATE TABLE b(v);"
                           "WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 10000) "
                           "INSERT INTO b SELECT CAST(randomblob(1 + abs(random()) % 24) AS TEXT) FROM c;"
                           "INSERT INTO b VALUES (CAST(X'FF41FE' AS TEXT)), (0.1 + 0.2), (-0.0), (''), (X''), (X'00FF'),"
                           " (9223372036854775807), (NULL);")
                .arg(QString::fromLatin1(encoding)));
        sqlite3* opened = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &opened), SQLITE_OK);
        const DB::Connection file(opened);
        // The digest lists every rowid with typeof and hex of its value. Equal digests therefore
        // mean the same rows, types and stored bytes.
        const auto digest = [&] {
            const SqliteStatement statement = prepareStatement(
                file.get(), QStringLiteral("SELECT count(*) || ':' || group_concat(rowid || typeof(v) || hex(v), ',') FROM b"));
            sqlite3_step(statement.get());
            return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
        };
        const QByteArray before = digest();
        // This confirms that the UTF-8 file really stores the invalid text unchanged at rowid
        // 10001 before the round trip is tested.
        if (qstrcmp(encoding, "UTF-8") == 0) {
            ASSERT_TRUE(before.contains(",10001textFF41FE,"));
        }

        // Keys 1 to 10008 cover every row, so the delete and its undo touch the whole table.
        QList<QVariantList> keys;
        for (qint64 rowid = 1; rowid <= 10008; ++rowid)
            keys.append(QVariantList{rowid});
        const ChangeOutcome deleted = RowWriter::apply(file.get(), deleteRows("b", keys));
        ASSERT_TRUE(deleted.ok());
        EXPECT_EQ(deleted.rows, 10008);
        ASSERT_TRUE(RowWriter::apply(file.get(), deleted.undo).ok());
        EXPECT_TRUE(digest() == before);

        // Cells: what they held goes back as it was, and Undo finds what the change wrote.
        const ChangeOutcome changed =
            RowWriter::apply(file.get(), setValues("b", {{qint64(10001)}, {qint64(10002)}, {qint64(7)}}, {"v", "v", "v"}, QStringLiteral("é")));
        ASSERT_TRUE(changed.ok());
        ASSERT_TRUE(RowWriter::apply(file.get(), changed.undo).ok());
        EXPECT_TRUE(digest() == before);
    }
}

TEST_F(RowUndoTest, SideEffectsOnOtherRowsAreToldAndNoRowIsTakenToStayInPlace)
{
    // foreign_keys is switched on last, so the cascade case deletes the children.
    run(QStringLiteral("CREATE TABLE u(id INTEGER PRIMARY KEY, code UNIQUE ON CONFLICT REPLACE, note);"
                       "INSERT INTO u VALUES (1, 'a', NULL), (2, 'b', NULL);"
                       "CREATE TABLE logged(id INTEGER PRIMARY KEY, v);"
                       "INSERT INTO logged VALUES (1, 'x');"
                       "CREATE TABLE log(what);"
                       "CREATE TRIGGER keep AFTER UPDATE ON logged BEGIN INSERT INTO log VALUES (new.v); END;"
                       "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                       "CREATE TABLE child(p REFERENCES parent ON DELETE CASCADE);"
                       "INSERT INTO parent VALUES (1); INSERT INTO child VALUES (1), (1);"
                       "PRAGMA foreign_keys = ON;"));
    struct Case
    {
        const char* name;
        RowChange change;
        bool sideEffects;
        const char* check;
        const char* expected;
    };
    // In "replace", giving row 2 code 'a' makes the table delete row 1, leaving only id 2. The
    // trigger adds one log row, and the cascade removes both children.
    const Case cases[] = {
        {"plain edit", setValues("u", {{qint64(1)}}, {"note"}, QStringLiteral("n")), false, "SELECT count(*) FROM u", "2"},
        {"replace", setValues("u", {{qint64(2)}}, {"code"}, QStringLiteral("a")), true, "SELECT group_concat(id) FROM u", "2"},
        {"trigger", setValues("logged", {{qint64(1)}}, {"v"}, QStringLiteral("y")), true, "SELECT count(*) FROM log", "1"},
        {"cascade", deleteRows("parent", {{qint64(1)}}), true, "SELECT count(*) FROM child", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeOutcome outcome = apply(c.change);
        ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message);
        EXPECT_EQ(outcome.sideEffects, c.sideEffects);
        // rowsKept is expected only for a SetValue change that had no side effects.
        EXPECT_EQ(outcome.rowsKept, !c.sideEffects && c.change.kind == RowChange::Kind::SetValue);
        EXPECT_EQ(scalar(QString::fromUtf8(c.check)), QString::fromUtf8(c.expected));
    }
    // An insertion that a table resolves by replacing another row says so too.
    run(QStringLiteral("CREATE TABLE d(id INTEGER PRIMARY KEY, k DEFAULT 'same' UNIQUE ON CONFLICT REPLACE);"
                       "INSERT INTO d(k) VALUES ('same');"));
    // The default k 'same' clashes with row 1, which is replaced, so only the new id 2 is left.
    const ChangeOutcome inserted = apply(insertRow("d"));
    ASSERT_TRUE(inserted.ok());
    EXPECT_TRUE(inserted.sideEffects);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(id) FROM d")), QStringLiteral("2"));
}

TEST_F(RowUndoTest, SeveralCellsAreOneChangeWholeOrNotAtAll)
{
    run(QStringLiteral("CREATE TABLE n(id INTEGER PRIMARY KEY, a, b NOT NULL); INSERT INTO n VALUES (1, 'a1', 'b1'), (2, 'a2', 'b2')"));
    const QString before = scalar(QStringLiteral("SELECT group_concat(quote(a) || quote(b)) FROM n"));
    // One cell cannot be NULL: none of them is changed.
    const ChangeOutcome refused = apply(setValues("n", {{qint64(1)}, {qint64(2)}, {qint64(2)}}, {"a", "a", "b"}, QVariant()));
    // The message is SQLite's own constraint text.
    EXPECT_EQ(refused.message, QStringLiteral("NOT NULL constraint failed: n.b"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(quote(a) || quote(b)) FROM n")), before);

    // Both a cells are set to NULL as one change, so a single undo brings both back.
    const ChangeOutcome nulled = apply(setValues("n", {{qint64(1)}, {qint64(2)}}, {"a", "a"}, QVariant()));
    ASSERT_TRUE(nulled.ok());
    EXPECT_EQ(nulled.rows, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM n WHERE a IS NULL AND b IS NOT NULL")), QStringLiteral("2"));
    ASSERT_TRUE(apply(nulled.undo).ok());  // one undo for both
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(quote(a) || quote(b)) FROM n")), before);
}

TEST_F(RowUndoTest, ValuesPastTheBoundAreNotHeldAndTheChangeCannotBeUndone)
{
    run(QStringLiteral("CREATE TABLE big(id INTEGER PRIMARY KEY, v);"
                       "INSERT INTO big VALUES (1, zeroblob(600)), (2, zeroblob(600)), (3, zeroblob(600)), (4, 'small');"));
    // Each blob is 600 bytes, under the bound of 1000, but together they make 1200. No row is
    // held, yet the delete itself still goes through.
    const ChangeOutcome deleted = apply(deleteRows("big", {{qint64(1)}, {qint64(2)}}), 1000);
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(deleted.rows, 2);
    EXPECT_TRUE(deleted.undoTooLarge);
    EXPECT_FALSE(deleted.undoable);
    EXPECT_TRUE(deleted.undo.rows.isEmpty());

    // A single 600-byte value is already past a bound of 500. The cell is still set to NULL, but
    // it cannot be undone.
    const ChangeOutcome nulled = apply(setValues("big", {{qint64(3)}}, {"v"}, QVariant()), 500);
    ASSERT_TRUE(nulled.ok());
    EXPECT_TRUE(nulled.undoTooLarge);
    EXPECT_FALSE(nulled.undoable);
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(v) FROM big WHERE id = 3")), QStringLiteral("null"));

    // Many cells, each below the bound, are held only while together they stay below it.
    run(QStringLiteral("INSERT INTO big VALUES (5, zeroblob(300)), (6, zeroblob(300)), (7, zeroblob(300))"));
    // Three values of 300 bytes make 900, past the bound of 800, so before stays empty although
    // each value alone would fit.
    const ChangeOutcome cells = apply(setValues("big", {{qint64(5)}, {qint64(6)}, {qint64(7)}}, {"v", "v", "v"}, QVariant()), 800);
    ASSERT_TRUE(cells.ok());
    EXPECT_EQ(cells.rows, 3);
    EXPECT_TRUE(cells.undoTooLarge);
    EXPECT_TRUE(cells.undo.before.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM big WHERE id >= 5 AND v IS NULL")), QStringLiteral("3"));

    // The short text of row 4 fits within 1000, so this deletion stays undoable.
    const ChangeOutcome small = apply(deleteRows("big", {{qint64(4)}}), 1000);
    EXPECT_TRUE(small.undoable);
    EXPECT_FALSE(small.undoTooLarge);
}
