#pragma once

#include <QtGlobal>

#include <compare>

// The number of a request to the SQL worker, of one kind: what the worker reports of it
// carries the same number back. Numbers grow with each request of a kind, 0 being none. A
// number of one kind is never taken for one of another: it is made from a plain number only
// on purpose, and two kinds do not compare. It reads freely as its number.
template <typename Kind>
class RequestId final
{
public:
    constexpr RequestId() = default;
    constexpr explicit RequestId(quint64 value) : m_value(value) {}

    constexpr quint64 value() const { return m_value; }
    constexpr operator quint64() const { return m_value; }

    friend constexpr bool operator==(RequestId, RequestId) = default;
    friend constexpr auto operator<=>(RequestId, RequestId) = default;
    template <typename OtherKind>
    friend bool operator==(RequestId, RequestId<OtherKind>) = delete;
    template <typename OtherKind>
    friend auto operator<=>(RequestId, RequestId<OtherKind>) = delete;

private:
    quint64 m_value = 0;
};

// A read of rows (a table, a query, a sort or filter of them): a newer read replaces the older.
using ReadTicket = RequestId<struct ReadTicketKind>;
// Statements: the console's, a change to rows, the file's opening, names, look for changes, commit.
using ExecutionId = RequestId<struct ExecutionIdKind>;
// A copy, an export or a value read of the rows shown: only a stop ends it.
using TransferId = RequestId<struct TransferIdKind>;
