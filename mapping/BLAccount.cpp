#include "mapping/BLAccount.h"

#include "db/DB.h"
#include "mapping/AccountSchema.h"
#include "util/MiscTool.h"

BLAccount::BLAccount(QObject* parent)
    : BLGeneral(parent)
{
    setTableName(QStringLiteral("Account"));
    initialize();
}

BLAccount::BLAccount(sqlite3* connection, QObject* parent)
    : BLGeneral(parent)
{
    setConnection(connection);
    setTableName(QStringLiteral("Account"));
    initialize();
}

void BLAccount::initialize()
{
    if (!SchemaReflect::initTable(connection(), tableName()))
        return;
    AccountSchema root;
    root.setRoot();
    // Whether root is there is decided by the name alone; an existing root row is left as it is.
    const auto existing = select(QStringLiteral("Account = '") + root.Account + QLatin1Char('\''), AccountSchema());
    if (existing && !existing->isEmpty())
        return;
    if (!insert(root))
        MiscTool::printMsg(this, QStringLiteral("initTable"), QStringLiteral("Insert root user failed."));
}

qsizetype BLAccount::countMatchingAccounts(const QString& account, const QString& password)
{
    const DB::Connection accounts = DB::openAccountDatabase();
    BLAccount store(accounts.get());
    const auto found = store.select(loginClause(account, password), AccountSchema());
    return found ? found->size() : 0;
}

QString BLAccount::loginClause(const QString& account, const QString& password)
{
    // Both texts become SQL literals with their quotes doubled, so nothing
    // typed can change the statement.
    return QStringLiteral("Account=") + MiscTool::NSString2SQLString(account, true) + QStringLiteral(" AND Pwd=") +
           MiscTool::NSString2SQLString(password, true);
}
