#pragma once

#include "mapping/BLGeneral.h"

// The store of the application's user accounts (table "Account"). Creating
// one makes sure the table, its index and the default "root" account exist
// in the connected database.
class BLAccount : public BLGeneral
{
    Q_OBJECT

public:
    explicit BLAccount(QObject* parent = nullptr);
    // A store on the given connection rather than DB's; the caller keeps it open.
    explicit BLAccount(sqlite3* connection, QObject* parent = nullptr);

    void initialize();

    // The number of accounts whose name and password equal the given texts
    // exactly, in the application's own account database. The database is
    // opened for this look-up alone, on a connection of its own: DB's
    // connection is neither used nor touched.
    static qsizetype countMatchingAccounts(const QString& account, const QString& password);

private:
    static QString loginClause(const QString& account, const QString& password);
};
