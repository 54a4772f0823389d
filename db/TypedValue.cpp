#include "db/TypedValue.h"

#include <cmath>
#include <memory>

#include <sqlite3.h>

namespace {

// A real number as SQLite turns it into text, so that the comparison below follows the
// SQLite in use.
QString sqliteRealText(double real)
{
    const std::unique_ptr<char, decltype(&sqlite3_free)> text(sqlite3_mprintf("%!.15g", real), &sqlite3_free);
    return text ? QString::fromUtf8(text.get()) : QString();
}

}  // namespace

QVariant TypedValue::fromText(const QString& text)
{
    bool isInteger = false;
    const qint64 integer = text.toLongLong(&isInteger);
    if (isInteger && QString::number(integer) == text)
        return integer;
    bool isReal = false;
    const double real = text.toDouble(&isReal);
    // NaN would be stored as NULL and an infinity written as "Inf": neither reads back as typed.
    if (isReal && std::isfinite(real) && sqliteRealText(real) == text)
        return real;
    return text;
}
