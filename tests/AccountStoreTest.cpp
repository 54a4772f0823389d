#include "mapping/BLAccount.h"

#include "TestHome.h"
#include "db/DB.h"
#include "mapping/AccountSchema.h"
#include "util/MiscTool.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

const QString kRootLogin = QStringLiteral("Account='root' AND Pwd='wisp'");

QList<AccountSchema> accounts(BLAccount& store, const QString& where)
{
    return store.select(where, AccountSchema()).value_or(QList<AccountSchema>());
}

}  // namespace

// Runs on the account database and the compiled-in definition.
class AccountStoreTest : public MappingTest
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        ASSERT_EQ(DB::openDB(), SQLITE_OK);
    }
};

TEST_F(AccountStoreTest, TheFirstStoreCreatesTheTableTheIndexAndTheRootAccount)
{
    LogCapture log;
    const QString dayBefore = MiscTool::getToday();
    BLAccount store;
    const QString dayAfter = MiscTool::getToday();
    EXPECT_TRUE(log.lines().isEmpty()) << qPrintable(log.lines().join('\n'));

    const QList<AccountSchema> all = accounts(store, QStringLiteral("1"));
    ASSERT_EQ(all.size(), 1);
    const AccountSchema& root = all.first();
    EXPECT_GT(root.ID, 0);
    EXPECT_EQ(root.CompanyID, 0);
    EXPECT_EQ(root.ParentID, 0);
    EXPECT_EQ(root.AccountGroupID, 0);
    EXPECT_EQ(root.IsEnabled, 1);
    EXPECT_EQ(root.Account, QStringLiteral("root"));
    EXPECT_EQ(root.Pwd, QStringLiteral("wisp"));
    EXPECT_EQ(root.SurName, QStringLiteral("Desk"));
    EXPECT_EQ(root.GivenName, QStringLiteral("Heron"));
    EXPECT_EQ(root.Gender, 1);
    for (const QString& contact : {root.Tel, root.Mobile, root.Email, root.MSN, root.QQ}) {
        EXPECT_TRUE(contact.isEmpty());
        EXPECT_FALSE(contact.isNull()) << "contacts are stored as empty texts";
    }
    EXPECT_EQ(root.Memo, QStringLiteral("Default Super User"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2} \\d{1,2}:\\d{1,2}:\\d{1,2}$"))
                    .match(root.CreateTime)
                    .hasMatch())
        << qPrintable(root.CreateTime);
    const QString createDay = root.CreateTime.section(' ', 0, 0);
    EXPECT_TRUE(createDay == dayBefore || createDay == dayAfter) << qPrintable(root.CreateTime);
    EXPECT_EQ(root.UpdateTime, root.CreateTime);
    EXPECT_EQ(root.CreateAccountID, 0);
    EXPECT_EQ(root.UpdateAccountID, 0);
    EXPECT_EQ(root.LastLoginTime, QStringLiteral("1970-01-01 00:00:00"));

    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(type || ':' || name) FROM sqlite_master")),
              QStringLiteral("table:Account,index:AccountIndex"));
    EXPECT_TRUE(QFileInfo(DB::dbFilePath()).isFile());
}

TEST_F(AccountStoreTest, LaterStoresAddNoRowAndLeaveAChangedRootAlone)
{
    {
        BLAccount first;
        AccountSchema root = accounts(first, kRootLogin).value(0);
        root.Pwd = QStringLiteral("new secret");
        ASSERT_TRUE(first.update(root));
    }
    BLAccount second;
    BLAccount third;

    EXPECT_EQ(accounts(third, QStringLiteral("1")).size(), 1);
    EXPECT_TRUE(accounts(third, kRootLogin).isEmpty()) << "the default password no longer logs in";
    EXPECT_EQ(accounts(third, QStringLiteral("Account='root' AND Pwd='new secret'")).size(), 1);
}

TEST_F(AccountStoreTest, ARemovedRootIsAddedAgainByTheNextStore)
{
    {
        BLAccount store;
        ASSERT_TRUE(store.remove(QStringLiteral("Account = 'root'")));
    }
    BLAccount store;
    const QList<AccountSchema> all = accounts(store, QStringLiteral("1"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all.first().isRoot());
}

TEST_F(AccountStoreTest, TheRootLoginFindsOneRecordAndTwinsFindTwo)
{
    BLAccount store;
    const QList<AccountSchema> found = accounts(store, kRootLogin);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().getFullName(), QStringLiteral("Heron Desk"));
    EXPECT_TRUE(found.first().isRoot());
    EXPECT_TRUE(found.first().isAdmin());

    ASSERT_TRUE(store.insert(found.first()));
    EXPECT_EQ(accounts(store, kRootLogin).size(), 2);
}

TEST_F(AccountStoreTest, AnAccountTableOfAnotherShapeSkipsTheRootCheck)
{
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE Account(Name TEXT)")), SQLITE_OK);
    LogCapture log;
    BLAccount store;
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[SchemaReflect]->(initTable):Create index:")))
        << qPrintable(log.lines().first());
    EXPECT_EQ(DB::getRecords(QStringLiteral("Account")).size(), 0);
}

TEST_F(AccountStoreTest, AFailedRootInsertionIsReportedInTwoLines)
{
    const QString refusingRoot = SchemaReflect::getCreateTableSQL(QStringLiteral("Account")).chopped(1) +
                                 QStringLiteral(",CHECK(Account <> 'root'))");
    ASSERT_EQ(DB::exec(refusingRoot), SQLITE_OK);
    LogCapture log;
    BLAccount store;
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[BLAccount]->(insert):CHECK constraint failed: Account <> 'root'"),
                                        QStringLiteral("[BLAccount]->(initTable):Insert root user failed.")}));
}

TEST(AccountSchemaTest, RootAdminAndFullName)
{
    struct Case
    {
        int companyID, parentID, groupID;
        const char* account;
        bool isRoot, isAdmin;
    };
    const Case cases[] = {
        {0, 0, 0, "root", true, true},
        {5, 0, 0, "root", false, true},
        {0, 0, 0, "Root", false, true},
        {0, 3, 0, "root", false, false},
        {0, 0, 2, "root", false, false},
        {0, 0, 0, "alice", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.companyID << "/" << c.parentID << "/" << c.groupID << " " << c.account);
        AccountSchema account;
        account.CompanyID = c.companyID;
        account.ParentID = c.parentID;
        account.AccountGroupID = c.groupID;
        account.Account = QString::fromUtf8(c.account);
        EXPECT_EQ(account.isRoot(), c.isRoot);
        EXPECT_EQ(account.isAdmin(), c.isAdmin);
    }

    AccountSchema named;
    EXPECT_EQ(named.getFullName(), QString());
    named.GivenName = QStringLiteral("Ada");
    EXPECT_EQ(named.getFullName(), QStringLiteral("Ada"));
    named.SurName = QStringLiteral("Lovelace");
    EXPECT_EQ(named.getFullName(), QStringLiteral("Ada Lovelace"));
}

TEST(AccountSchemaTest, SetRootStampsBothTimesWithOneReadingAndKeepsTheKey)
{
    AccountSchema root;
    root.ID = 17;
    const AccountSchema& same = root.setRoot();
    EXPECT_EQ(&same, &root);
    EXPECT_EQ(root.ID, 17);
    EXPECT_EQ(root.CreateTime, root.UpdateTime);
    EXPECT_FALSE(root.CreateTime.isEmpty());
}

// The login's look-up, made while another database is open.
class AccountLookupTest : public TestHome
{
};

TEST_F(AccountLookupTest, CountsExactMatchesInTheAccountDatabaseAndPutsTheOpenConnectionBack)
{
    ASSERT_EQ(DB::openDB(pathInHome(QStringLiteral("browsed.sqlite3"))), SQLITE_OK);
    sqlite3* const browsed = DB::getDatabase();
    struct Case
    {
        const char* account;
        const char* password;
        qsizetype matches;
    };
    const Case cases[] = {
        {"root", "wisp", 1},
        {"root", "Wisp", 0},
        {"root ", "wisp", 0},
        {"' OR '1'='1", "' OR '1'='1", 0},
        {"root'--", "anything", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.account << "/" << c.password);
        EXPECT_EQ(BLAccount::countMatchingAccounts(QString::fromUtf8(c.account), QString::fromUtf8(c.password)),
                  c.matches);
        EXPECT_EQ(DB::getDatabase(), browsed);
    }
    EXPECT_TRUE(DB::getTables().isEmpty()) << "the account table is in the account database only";

    sqlite3* accountFile = nullptr;
    sqlite3_open(QFile::encodeName(DB::dbFilePath()).constData(), &accountFile);
    const DB::Connection twinWriter(accountFile);
    ASSERT_EQ(sqlite3_exec(accountFile, "INSERT INTO Account(Account, Pwd) VALUES ('root', 'wisp')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_EQ(BLAccount::countMatchingAccounts(QStringLiteral("root"), QStringLiteral("wisp")), 2);
}
