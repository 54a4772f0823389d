#include "db/FoldedContains.h"

#include <QStringMatcher>

#include <algorithm>
#include <memory>

#include <sqlite3.h>

namespace {

bool allAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return quint8(byte) < 0x80; });
}

char asciiLower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte;
}

// The text searched for, prepared once for all the values a statement tests.
struct Needle
{
    explicit Needle(const QString& text)
        : matcher(text, Qt::CaseInsensitive), isAscii(allAscii(text.toUtf8())),
          foldsToAscii(allAscii(text.toCaseFolded().toUtf8()))
    {
        if (isAscii) {
            lowerAscii = text.toLatin1();
            std::transform(lowerAscii.begin(), lowerAscii.end(), lowerAscii.begin(), asciiLower);
        }
    }

    QStringMatcher matcher;
    bool isAscii;
    bool foldsToAscii;  // an ASCII value can contain it only then
    QByteArray lowerAscii;  // when isAscii
};

// ASCII letters of the value compared in lower case; any other byte as it is. A byte of a
// character beyond ASCII never equals a byte of the ASCII needle.
bool containsAscii(QByteArrayView value, const QByteArray& lowerNeedle)
{
    const qsizetype length = lowerNeedle.size();
    if (length == 0)
        return true;
    const char first = lowerNeedle[0];
    for (qsizetype at = 0; at + length <= value.size(); ++at) {
        if (asciiLower(value[at]) != first)
            continue;
        qsizetype matched = 1;
        while (matched < length && asciiLower(value[at + matched]) == lowerNeedle[matched])
            ++matched;
        if (matched == length)
            return true;
    }
    return false;
}

bool containsNeedle(QByteArrayView value, const Needle& needle)
{
    if (needle.isAscii && containsAscii(value, needle.lowerAscii))
        return true;
    // ASCII letters fold to ASCII letters: beyond that, only characters outside ASCII that
    // fold onto ASCII (the Kelvin sign onto k) could still match.
    if (allAscii(value) && (needle.isAscii || !needle.foldsToAscii))
        return false;
    return needle.matcher.indexIn(QString::fromUtf8(value)) >= 0;
}

QByteArrayView textOf(sqlite3_value* value)
{
    // The text first: for a number, it is made then, and bytes() counts it.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QByteArrayView(text, text ? sqlite3_value_bytes(value) : 0);
}

void containsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The needle is a bound parameter: SQLite keeps it prepared for the statement's rows.
    if (const auto* kept = static_cast<const Needle*>(sqlite3_get_auxdata(context, 1))) {
        sqlite3_result_int(context, containsNeedle(textOf(arguments[0]), *kept));
        return;
    }
    auto needle = std::make_unique<Needle>(QString::fromUtf8(textOf(arguments[1])));
    sqlite3_result_int(context, containsNeedle(textOf(arguments[0]), *needle));
    // SQLite owns it from here, and may delete it at once.
    sqlite3_set_auxdata(context, 1, needle.release(), [](void* kept) { delete static_cast<Needle*>(kept); });
}

}  // namespace

int FoldedContains::addTo(sqlite3* connection)
{
    return sqlite3_create_function_v2(connection, kFunctionName, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      containsFunction, nullptr, nullptr, nullptr);
}

bool FoldedContains::contains(QByteArrayView value, const QString& text)
{
    return containsNeedle(value, Needle(text));
}
