#include "mapping/AccountSchema.h"

#include "util/MiscTool.h"

AccountSchema& AccountSchema::setRoot()
{
    const QString now = MiscTool::getNow();
    const QString empty = QStringLiteral("");  // an empty text, not a missing one
    CompanyID = 0;
    ParentID = 0;
    AccountGroupID = 0;
    IsEnabled = 1;
    Account = QStringLiteral("root");
    Pwd = QStringLiteral("wisp");
    SurName = QStringLiteral("Desk");
    GivenName = QStringLiteral("Heron");
    Gender = 1;
    Tel = empty;
    Mobile = empty;
    Email = empty;
    MSN = empty;
    QQ = empty;
    Memo = QStringLiteral("Default Super User");
    CreateTime = now;
    CreateAccountID = 0;
    UpdateTime = now;
    UpdateAccountID = 0;
    LastLoginTime = MiscTool::getDefaultStartTime();
    return *this;
}

bool AccountSchema::isRoot() const
{
    return CompanyID == 0 && ParentID == 0 && AccountGroupID == 0 && Account == QLatin1StringView("root");
}

bool AccountSchema::isAdmin() const
{
    return ParentID == 0 && AccountGroupID == 0;
}

QString AccountSchema::getFullName() const
{
    if (GivenName.isEmpty() || SurName.isEmpty())
        return GivenName + SurName;
    return GivenName + QLatin1Char(' ') + SurName;
}
