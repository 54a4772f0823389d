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

void BLAccount::initialize()
{
    if (!SchemaReflect::initTable(tableName()))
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
    DB::Connection setAside = DB::takeConnection();
    DB::openDB();
    qsizetype matches = 0;
    {
        BLAccount store;
        const auto found = store.select(loginClause(account, password), AccountSchema());
        matches = found ? found->size() : 0;
    }
    DB::closeDB();
    DB::restoreConnection(std::move(setAside));
    return matches;
}

QString BLAccount::loginClause(const QString& account, const QString& password)
{
    // Both texts become SQL literals with their quotes doubled, so nothing
    // typed can change the statement.
    return QStringLiteral("Account=") + MiscTool::NSString2SQLString(account, true) + QStringLiteral(" AND Pwd=") +
           MiscTool::NSString2SQLString(password, true);
}
