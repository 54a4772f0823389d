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

    void initialize();
};
