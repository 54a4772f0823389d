/*
 * Exercises BLGeneral against a real Item table that SchemaReflect creates before each test. Each
 * test writes through insert, update or remove, then reads back through the store's select or
 * through raw SQL via scalar, and checks the result and the LogCapture lines. The tests pin down
 * several rules. The database, not the record, assigns keys. A failing statement gives false or an
 * empty optional and logs one line under "[BLGeneral]". Values that SQL text cannot carry are
 * refused inside SchemaReflect before any statement runs.
 */
#include "mapping/BLGeneral.h"

#include "TestHome.h"
#include "TestRecords.h"
#include "db/DB.h"

#include <limits>

class BLGeneralTest : public MappingTest
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        // A failed ASSERT in SetUp marks the test failed, and gtest then skips its body, so no
        // test runs against a missing table.
        ASSERT_TRUE(SchemaReflect::initTable(QStringLiteral("Item")));
        store.setTableName(QStringLiteral("Item"));
    }

    // The WHERE text "1 ORDER BY ID" matches every row in key order, so items[0] and items[1]
    // follow insertion order. value_or turns a failed select into an empty list, so a failure
    // shows as a size mismatch and not a crash.
    QList<Item> selectAll() { return store.select(QStringLiteral("1 ORDER BY ID"), Item()).value_or(QList<Item>()); }

    BLGeneral store;
};

TEST_F(BLGeneralTest, InsertedRecordsComeBackWithTheKeysTheDatabaseAssigned)
{
    // The key 42 is not written: the select below expects ID 1, so the database numbers rows 1, 2,
    // … in insertion order.
    Item tea{42, QStringLiteral("tea"), 2.5, 3};
    ASSERT_TRUE(store.insert(tea));
    // The name mixes single and double quotes to check the store's text quoting. Price 0.126
    // checks rounding to two decimals (0.126 becomes 0.13), and Qty -1 checks a negative integer.
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("O'Brien's \"best\""), 0.126, -1}));
    EXPECT_EQ(tea.ID, 42) << "the record passed in keeps its key";

    const QList<Item> items = selectAll();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].ID, 1);
    EXPECT_EQ(items[0].Name, QStringLiteral("tea"));
    EXPECT_EQ(items[0].Price, 2.5);
    EXPECT_EQ(items[0].Qty, 3);
    EXPECT_EQ(items[1].ID, 2);
    EXPECT_EQ(items[1].Name, QStringLiteral("O'Brien's \"best\"")) << "a quote cannot end the literal early";
    EXPECT_EQ(items[1].Price, 0.13) << "doubles are written with two decimals";

    // A hand-written WHERE must double each single quote itself, while double quotes stand as they
    // are inside a single-quoted literal. Exactly one match proves the stored text equals the
    // original.
    const auto byName = store.select(QStringLiteral("Name = 'O''Brien''s \"best\"'"), Item());
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->size(), 1);
}

TEST_F(BLGeneralTest, AMissingTextIsStoredAsNullAndReadBackAsNoText)
{
    // QString() is a null string and QStringLiteral("") an empty one. The raw quote() query shows
    // the first stored as SQL NULL and the second as '', and reading back keeps the difference
    // through isNull.
    ASSERT_TRUE(store.insert(Item{0, QString(), 1, 1}));
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral(""), 1, 1}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(quote(Name)) FROM Item")), QStringLiteral("NULL,''"));
    const QList<Item> items = selectAll();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].Name.isNull());
    EXPECT_FALSE(items[1].Name.isNull());
}

TEST_F(BLGeneralTest, SelectTellsNoMatchFromAFailedStatement)
{
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("tea"), 1, 1}));
    LogCapture log;
    // A WHERE that matches no row gives an engaged optional holding an empty list and logs
    // nothing, unlike a statement that fails.
    const auto none = store.select(QStringLiteral("Name = 'coffee'"), Item());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    // A null condition, an unknown column and an unclosed literal each make select return no
    // value. Each logs exactly one line that says only "failed", without the engine message that
    // insert, update and delete log below.
    for (const QString& where : {QString(), QStringLiteral("Colour = 'red'"), QStringLiteral("Name = 'unclosed")}) {
        SCOPED_TRACE(qPrintable(where));
        log.clear();
        EXPECT_FALSE(store.select(where, Item()).has_value());
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[BLGeneral]->(select):failed")});
    }
}

TEST_F(BLGeneralTest, UpdateAndDeleteThatMatchNothingSucceedAndChangeNothing)
{
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("tea"), 1, 1}));
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("milk"), 2, 2}));
    // No row has ID 99, yet update still reports success: true means the statement ran, not that a
    // row changed.
    EXPECT_TRUE(store.update(Item{99, QStringLiteral("ghost"), 9, 9}));

    // value(1) gives a default Item if fewer than two rows come back; here it is milk with ID 2.
    Item milk = selectAll().value(1);
    milk.Qty = 20;
    milk.Name = QStringLiteral("oat milk");
    EXPECT_TRUE(store.update(milk));

    EXPECT_TRUE(store.remove(QStringLiteral("ID=1")));
    // The second delete matches nothing and still succeeds.
    EXPECT_TRUE(store.remove(QStringLiteral("ID=1")));

    const QList<Item> items = selectAll();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].ID, 2);
    EXPECT_EQ(items[0].Name, QStringLiteral("oat milk"));
    EXPECT_EQ(items[0].Qty, 20);
}

TEST_F(BLGeneralTest, EngineErrorsAreLoggedUnderTheStoreClassAndChangeNothing)
{
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("tea"), 1, 1}));
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("milk"), 1, 1}));
    LogCapture log;

    // The log expectation below shows a UNIQUE constraint on Item.Name. A second "tea" and
    // renaming milk to "tea" both break it.
    EXPECT_FALSE(store.insert(Item{0, QStringLiteral("tea"), 5, 5}));
    Item renamed = selectAll().value(1);
    renamed.Name = QStringLiteral("tea");
    EXPECT_FALSE(store.update(renamed));
    // An unknown column makes the delete fail inside the engine, and its message is logged under
    // "(delete)" with the engine's text.
    EXPECT_FALSE(store.remove(QStringLiteral("Colour = 'red'")));

    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[BLGeneral]->(insert):UNIQUE constraint failed: Item.Name"),
                                        QStringLiteral("[BLGeneral]->(update):UNIQUE constraint failed: Item.Name"),
                                        QStringLiteral("[BLGeneral]->(delete):no such column: Colour")}));
    // Reading names in key order shows that none of the three failed statements changed a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Name) FROM (SELECT Name FROM Item ORDER BY ID)")), QStringLiteral("tea,milk"));
}

TEST_F(BLGeneralTest, ARecordThatCannotBeMappedIsRefused)
{
    // Wide is created by raw SQL, not by SchemaReflect. Its record type has a field Big that
    // SchemaReflect refuses to map, as the log lines naming WideRecord.Big show.
    run(QStringLiteral("CREATE TABLE Wide(ID INTEGER PRIMARY KEY, Name TEXT, Big INTEGER)"));
    store.setTableName(QStringLiteral("Wide"));
    LogCapture log;

    EXPECT_FALSE(store.insert(WideRecord{0, QStringLiteral("x"), 1}));
    EXPECT_FALSE(store.select(QStringLiteral("1"), WideRecord()).has_value());

    // There are three lines because the insert logs only SchemaReflect's refusal, while select
    // logs SchemaReflect's refusal and then its own "failed".
    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[SchemaReflect]->(getFullInsertStatement):WideRecord.Big")));
    EXPECT_TRUE(log.lines()[1].startsWith(QStringLiteral("[SchemaReflect]->(select):WideRecord.Big")));
    EXPECT_EQ(log.lines()[2], QStringLiteral("[BLGeneral]->(select):failed"));
    // A count of zero shows that the refused insert wrote nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Wide")), QStringLiteral("0"));
}

TEST_F(BLGeneralTest, AValueThatSqlTextCannotCarryIsRefusedBeforeAnyStatementRuns)
{
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("tea"), 1, 1}));
    // This query joins every column of every row in key order, so comparing it before and after
    // each case detects any write. SQLite renders REAL 2 as "2.0" and 3.5 as "3.5".
    const QString rows = QStringLiteral("SELECT group_concat(ID || ':' || Name || ':' || Price || ':' || Qty, ';') "
                                        "FROM (SELECT * FROM Item ORDER BY ID)");
    const QString before = scalar(rows);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* label;
        Item record;
        const char* refusal;
    };
    // NaN and the two infinities have no numeric literal in SQL, and a name holding a NUL is
    // refused as well. fromUtf16 with an explicit length of 3 keeps the characters after the NUL.
    const Case cases[] = {
        {"NaN", Item{1, QStringLiteral("milk"), nan, 2}, "Item.Price is nan"},
        {"+inf", Item{1, QStringLiteral("milk"), infinity, 2}, "Item.Price is inf"},
        {"-inf", Item{1, QStringLiteral("milk"), -infinity, 2}, "Item.Price is -inf"},
        {"NUL", Item{1, QString::fromUtf16(u"a\0b", 3), 2, 2}, "Item.Name holds a NUL character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each value is tried through insert and through update of the existing row 1. Each
        // attempt must log one line from the matching SchemaReflect statement builder and leave
        // the rows as before.
        for (const bool update : {false, true}) {
            SCOPED_TRACE(update ? "update" : "insert");
            LogCapture log;
            EXPECT_FALSE(update ? store.update(c.record) : store.insert(c.record));
            const QString method = update ? QStringLiteral("getFullUpdateStatement") : QStringLiteral("getFullInsertStatement");
            ASSERT_EQ(log.lines().size(), 1) << qPrintable(log.lines().join('\n'));
            EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[SchemaReflect]->(%1):%2").arg(method, QLatin1StringView(c.refusal))))
                << qPrintable(log.lines().first());
            EXPECT_EQ(scalar(rows), before) << "nothing is written";
        }
    }

    // After the refusals the store still works: the new milk gets ID 2 and row 1 is rewritten,
    // giving "1:green tea:3.5:4;2:milk:2.0:2".
    ASSERT_TRUE(store.insert(Item{0, QStringLiteral("milk"), 2, 2}));
    ASSERT_TRUE(store.update(Item{1, QStringLiteral("green tea"), 3.5, 4}));
    EXPECT_EQ(scalar(rows), QStringLiteral("1:green tea:3.5:4;2:milk:2.0:2"));
}
