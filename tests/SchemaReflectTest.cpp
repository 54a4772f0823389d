#include "mapping/SchemaReflect.h"

#include "TestHome.h"
#include "TestRecords.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "mapping/AccountSchema.h"

#include <sqlite3.h>

namespace {

// The root account as it stands before it is stored, at a fixed creation time.
AccountSchema rootAt(const QString& time)
{
    AccountSchema root;
    root.setRoot();
    root.CreateTime = time;
    root.UpdateTime = time;
    return root;
}

const QString kRootColumns = QStringLiteral(
    "CompanyID,ParentID,AccountGroupID,IsEnabled,Account,Pwd,SurName,GivenName,Gender,Tel,Mobile,Email,MSN,QQ,Memo,"
    "CreateTime,CreateAccountID,UpdateTime,UpdateAccountID,LastLoginTime");

template <class Record>
QList<Record> readAll(const QString& sql)
{
    const SqliteStatement statement = prepareStatement(DB::getDatabase(), sql);
    return SchemaReflect::getSchemaValueFromeRS(Record(), statement.get());
}

}  // namespace

TEST(SchemaReflectTest, PropertyTypeIsTheTextBeforeTheFirstComma)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Ti,N,VID"), QStringLiteral("Ti")},
        {QStringLiteral("T@\"NSString\",&,N,VAccount"), QStringLiteral("T@\"NSString\"")},
        {QStringLiteral("Td,"), QStringLiteral("Td")},
        {QStringLiteral(",Ti"), QString()},
    };
    for (const auto& [attributes, code] : cases) {
        SCOPED_TRACE(qPrintable(attributes));
        EXPECT_EQ(SchemaReflect::getPropertyType(attributes), code);
    }
}

TEST(SchemaReflectTest, AttributesOfTheAccountFieldsCarryTheirTypeCodes)
{
    const QMetaObject& meta = AccountSchema::staticMetaObject;
    EXPECT_EQ(RecordFields::attributes(meta.property(meta.indexOfProperty("ID"))), QStringLiteral("Ti,N,VID"));
    EXPECT_EQ(RecordFields::attributes(meta.property(meta.indexOfProperty("Account"))),
              QStringLiteral("T@\"NSString\",&,N,VAccount"));
    EXPECT_EQ(RecordFields::attributes(Item::staticMetaObject.property(Item::staticMetaObject.indexOfProperty("Price"))),
              QStringLiteral("Td,N,VPrice"));
}

TEST(SchemaReflectTest, RootAccountStatementsReadExactlyAsExpected)
{
    const AccountSchema root = rootAt(QStringLiteral("2026-12-5 9:5:3"));
    const QString values = QStringLiteral("0,0,0,1,'root','wisp','Desk','Heron',1,'','','','','','Default Super User',"
                                          "'2026-12-5 9:5:3',0,'2026-12-5 9:5:3',0,'1970-01-01 00:00:00'");

    EXPECT_EQ(SchemaReflect::getColumnNameList(root), kRootColumns);
    EXPECT_EQ(SchemaReflect::getColumnValueList(root), values);
    EXPECT_EQ(SchemaReflect::getFullInsertStatement(QStringLiteral("Account"), root),
              QStringLiteral("INSERT INTO Account(") + kRootColumns + QStringLiteral(") VALUES(") + values + ")");

    AccountSchema stored = root;
    stored.ID = 1;
    const QString set = QStringLiteral(
        "CompanyID=0,ParentID=0,AccountGroupID=0,IsEnabled=1,Account='root',Pwd='wisp',SurName='Desk',"
        "GivenName='Heron',Gender=1,Tel='',Mobile='',Email='',MSN='',QQ='',Memo='Default Super User',"
        "CreateTime='2026-12-5 9:5:3',CreateAccountID=0,UpdateTime='2026-12-5 9:5:3',UpdateAccountID=0,"
        "LastLoginTime='1970-01-01 00:00:00' WHERE ID=1");
    EXPECT_EQ(SchemaReflect::getUpdateStr(stored), set);
    EXPECT_EQ(SchemaReflect::getFullUpdateStatement(QStringLiteral("Account"), stored),
              QStringLiteral("UPDATE Account SET ") + set);

    EXPECT_EQ(SchemaReflect::getSelectStatementIncludeWhere(QStringLiteral("Account"), QStringLiteral("Account = 'root'")),
              QStringLiteral("SELECT * FROM Account WHERE Account = 'root'"));
    EXPECT_EQ(SchemaReflect::getDeleteStatementIncludeWhere(QStringLiteral("Account"), QStringLiteral("ID=1")),
              QStringLiteral("DELETE FROM Account WHERE ID=1"));
    EXPECT_EQ(SchemaReflect::getSelectStatementIncludeWhere(QStringLiteral("Account"), QString()),
              QStringLiteral("SELECT * FROM Account WHERE "));
}

TEST(SchemaReflectTest, ValuesAreRenderedByKind)
{
    struct Case
    {
        Item item;
        QString values;
    };
    const Case cases[] = {
        {{0, QStringLiteral(""), 2.5, -5}, QStringLiteral("'',2.50,-5")},
        {{0, QStringLiteral("O'Brien"), 3.14159, 0}, QStringLiteral("'O''Brien',3.14,0")},
        {{0, QStringLiteral("Zoë ✓"), 7, 2147483647}, QStringLiteral("'Zoë ✓',7.00,2147483647")},
        {{0, QString(), -0.005, 1}, QStringLiteral("NULL,-0.01,1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.values));
        EXPECT_EQ(SchemaReflect::getColumnValueList(c.item), c.values);
    }
    EXPECT_EQ(SchemaReflect::getUpdateStr(Item{-3, QStringLiteral("x"), 1, 2}),
              QStringLiteral("Name='x',Price=1.00,Qty=2 WHERE ID=-3"));
}

TEST(SchemaReflectTest, AFieldOfAnotherTypeIsRefusedNotWrittenAsSomethingElse)
{
    LogCapture log;
    EXPECT_TRUE(SchemaReflect::getFullInsertStatement(QStringLiteral("Wide"), WideRecord()).isEmpty());
    EXPECT_TRUE(SchemaReflect::getFullUpdateStatement(QStringLiteral("Wide"), WideRecord()).isEmpty());
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_EQ(log.lines().first(),
              QStringLiteral("[SchemaReflect]->(getFullInsertStatement):WideRecord.Big is a qlonglong; "
                             "a record field must be an int, a double or a QString."));
}

class SchemaReflectRowsTest : public MappingTest
{
};

TEST_F(SchemaReflectRowsTest, RowsFillFieldsByPositionWhateverTheColumnNames)
{
    const QList<Item> items = readAll<Item>(QStringLiteral(
        "SELECT 7 AS Qty, 'first' AS Price, 3.14159265 AS ID, 4 AS Name "
        "UNION ALL SELECT -1, NULL, NULL, NULL"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].ID, 7);
    EXPECT_EQ(items[0].Name, QStringLiteral("first"));
    EXPECT_EQ(items[0].Price, 3.141593) << "doubles are kept to six decimals";
    EXPECT_EQ(items[0].Qty, 4);

    EXPECT_EQ(items[1].ID, -1);
    EXPECT_TRUE(items[1].Name.isNull()) << "NULL gives no text at all";
    EXPECT_EQ(items[1].Price, 0.0);
    EXPECT_EQ(items[1].Qty, 0);
}

TEST_F(SchemaReflectRowsTest, NoRowGivesAnEmptyListAndTooFewColumnsLeaveFieldsFresh)
{
    EXPECT_TRUE(readAll<Item>(QStringLiteral("SELECT 1, 'a', 2.0, 3 WHERE 0")).isEmpty());
    const QList<Item> items = readAll<Item>(QStringLiteral("SELECT 5, 'only two'"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Name, QStringLiteral("only two"));
    EXPECT_EQ(items[0].Qty, 0);
}
