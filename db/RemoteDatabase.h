#pragma once

#include "db/StoredValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A database reached over the network rather than in a file, as the worker uses it: queries
// whose rows come one by one, changes, and Stop. db/ declares the face; a client of a
// network protocol implements it and registers itself for its address scheme (dqlite://),
// so that nothing here depends on it. Used by one thread at a time; stop() from any thread.
class RemoteDatabase
{
public:
    struct Outcome
    {
        enum class Kind {
            Ok,
            Failed,     // nothing was done (or a read failed)
            Stopped,
            Uncertain,  // a change was sent and may or may not have been committed
        };
        Kind kind = Kind::Ok;
        QString message;
        bool ok() const { return kind == Kind::Ok; }
    };
    // Takes one row; returns false when no more are wanted (the rest are not sent).
    using RowHandler = std::function<bool(const StoredRow&)>;

    virtual ~RemoteDatabase();

    // "name @ host:port", as the navigation list shows it.
    virtual QString displayName() const = 0;
    virtual Outcome connect() = 0;
    virtual Outcome query(const QString& sql, const StoredRow& params, QStringList& columns,
                          const RowHandler& onRow) = 0;
    virtual Outcome exec(const QString& sql, const StoredRow& params, qint64& rowsChanged) = 0;
    virtual void stop() = 0;
    // Whether the statements sent left a transaction open, which ends with the connection.
    virtual bool inTransaction() const = 0;
    // What the message line should say of what happened on the way (a new leader), once.
    virtual QString takeNotice() = 0;

    // Makes the database an address names, or says why not (whyNot) and gives nothing.
    using Opener = std::function<std::unique_ptr<RemoteDatabase>(const QString& address, QString& whyNot)>;
    static void registerScheme(const QString& scheme, Opener opener);
    static bool isRemoteAddress(const QString& text);
    static std::unique_ptr<RemoteDatabase> open(const QString& address, QString& whyNot);
    // What the navigation list calls the database at `address` ("name @ host:port"); empty
    // when the address cannot be read.
    static QString displayNameOf(const QString& address);
};
