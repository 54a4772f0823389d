#pragma once

#include <QtGlobal>

// The numbers of dqlite's client wire protocol: every message is a header word (the body's
// length in words, the type, the schema) and a body of little-endian words; texts end in a
// NUL byte and are padded to a whole word.
namespace WireProtocol
{
constexpr int kWordBytes = 8;
constexpr quint64 kVersion = 1;

// The most a reply may hold. A row with a large BLOB comes in one message; a server that
// announces more than this is not believed.
constexpr qint64 kMaxBodyBytes = qint64(256) * 1024 * 1024;
// SQLite's own limit on the columns of a result.
constexpr quint64 kMaxColumns = 32767;
// A statement's parameters travel with a one-byte count.
constexpr int kMaxParameters = 255;

enum Request : quint8 {
    RequestLeader = 0,
    RequestClient = 1,
    RequestOpen = 3,
    RequestExecSql = 8,
    RequestQuerySql = 9,
    RequestInterrupt = 10,
    RequestCluster = 16,
};

enum Response : quint8 {
    ResponseFailure = 0,
    ResponseNode = 1,
    ResponseWelcome = 2,
    ResponseNodes = 3,
    ResponseDb = 4,
    ResponseResult = 6,
    ResponseRows = 7,
    ResponseEmpty = 8,
};

// The type codes of values in rows and parameters.
enum ValueType : quint8 {
    TypeInteger = 1,
    TypeFloat = 2,
    TypeText = 3,
    TypeBlob = 4,
    TypeNull = 5,
    TypeUnixTime = 9,
    TypeIso8601 = 10,
    TypeBoolean = 11,
};

// The word that ends a reply of rows: every row sent, or more rows to come in the next reply.
constexpr quint64 kRowsDone = 0xffffffffffffffffULL;
constexpr quint64 kRowsPart = 0xeeeeeeeeeeeeeeeeULL;

// The failure codes that say a request reached a node that is not (or no longer) the leader.
// "Not leader" is answered before anything runs; "leadership lost" may come after a change
// was handed to the cluster, which may still commit it.
constexpr quint64 kNotLeader = 10 | (40 << 8);
constexpr quint64 kLeadershipLost = 10 | (41 << 8);
constexpr quint64 kNotLeaderLegacy = 10 | (32 << 8);
constexpr quint64 kLeadershipLostLegacy = 10 | (33 << 8);
}  // namespace WireProtocol
