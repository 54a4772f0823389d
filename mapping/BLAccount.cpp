#include "mapping/BLAccount.h"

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
