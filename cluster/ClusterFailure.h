#pragma once

#include <QString>

// How a request to a dqlite cluster ended, with the message the user reads.
struct ClusterFailure
{
    enum class Kind {
        None,
        Unreachable,     // no connection could be made
        NoLeader,        // every node answered, none is the leader (an election under way)
        TimedOut,        // a node did not answer in time
        ConnectionLost,  // the connection broke before the request was answered
        Protocol,        // the reply was not dqlite's protocol
        NotLeader,       // the node lost its leadership before running the request
        Sql,             // SQLite's own error, from the leader
        Stopped,
        Refused,          // not sent: the protocol cannot carry it as it is
        TransactionLost,  // not sent: the transaction it belonged to ended with its connection
        WriteUncertain,  // a change was sent, and no answer says whether it was committed
    };

    Kind kind = Kind::None;
    quint64 code = 0;  // the server's code, for Sql and NotLeader
    QString message;

    bool ok() const { return kind == Kind::None; }
};
