#pragma once

#include <QString>

// Follows, from the statements a connection ran, whether a transaction is open on it: the
// server does not say, and a transaction ends with its connection, so a client that makes a
// new connection must know whether it lost one. BEGIN opens a transaction, COMMIT, END and
// ROLLBACK (not ROLLBACK TO) end it; a SAVEPOINT outside a transaction opens one that the
// RELEASE of as many savepoints ends.
class TransactionTracker final
{
public:
    // After `sql` was sent: each statement of it in turn.
    void note(const QString& sql);
    bool isOpen() const { return m_open; }
    // True when one of the statements of `sql` ends a transaction.
    static bool ends(const QString& sql);
    void reset();

private:
    void noteStatement(const QString& statement);

    bool m_open = false;
    int m_savepoints = 0;  // of the transaction a SAVEPOINT opened; 0: BEGIN opened it
};
