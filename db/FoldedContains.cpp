#include "db/FoldedContains.h"

#include <QStringDecoder>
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

// The characters beyond ASCII that fold onto ASCII letters: the long s (C5 BF in UTF-8) onto
// s, the Kelvin sign (E2 84 AA) onto k. Only they can make an ASCII needle match where its
// bytes do not.
bool holdsCharacterFoldingOntoAscii(QByteArrayView value)
{
    return value.contains(QByteArrayView("\xC5\xBF")) || value.contains(QByteArrayView("\xE2\x84\xAA"));
}

bool isFoldingLead(char byte)
{
    return quint8(byte) == 0xC5 || quint8(byte) == 0xE2;
}

struct AsciiSearch
{
    bool found = false;
    bool sawFoldingLead = false;  // a byte that may begin a character folding onto ASCII
};

// ASCII letters of the value compared in lower case; any other byte as it is. A byte of a
// character beyond ASCII never equals a byte of the ASCII needle.
AsciiSearch searchAscii(QByteArrayView value, const QByteArray& lowerNeedle)
{
    const qsizetype length = lowerNeedle.size();
    if (length == 0)
        return {true, false};
    const char first = lowerNeedle[0];
    bool sawFoldingLead = false;
    qsizetype at = 0;
    for (; at + length <= value.size(); ++at) {
        sawFoldingLead = sawFoldingLead || isFoldingLead(value[at]);
        if (asciiLower(value[at]) != first)
            continue;
        qsizetype matched = 1;
        while (matched < length && asciiLower(value[at + matched]) == lowerNeedle[matched])
            ++matched;
        if (matched == length)
            return {true, sawFoldingLead};
    }
    for (; at < value.size(); ++at)
        sawFoldingLead = sawFoldingLead || isFoldingLead(value[at]);
    return {false, sawFoldingLead};
}

// The text searched for, prepared once for all the values a statement tests.
class Needle
{
public:
    explicit Needle(const QString& text)
        : m_matcher(text, Qt::CaseInsensitive), m_isAscii(allAscii(text.toUtf8())),
          m_foldsToAscii(allAscii(text.toCaseFolded().toUtf8()))
    {
        if (m_isAscii) {
            m_lowerAscii = text.toLatin1();
            std::transform(m_lowerAscii.begin(), m_lowerAscii.end(), m_lowerAscii.begin(), asciiLower);
        }
    }

    bool isIn(QByteArrayView value)
    {
        if (m_isAscii) {
            const AsciiSearch search = searchAscii(value, m_lowerAscii);
            if (search.found)
                return true;
            if (!search.sawFoldingLead || !holdsCharacterFoldingOntoAscii(value))
                return false;
        } else if (!m_foldsToAscii && allAscii(value)) {
            return false;  // ASCII letters fold onto ASCII letters only
        }
        return m_matcher.indexIn(decoded(value)) >= 0;
    }

private:
    // The value as UTF-16, in a buffer that every value of the statement reuses.
    QStringView decoded(QByteArrayView value)
    {
        if (m_buffer.size() < value.size())
            m_buffer.resize(value.size());  // UTF-8 never takes fewer units than UTF-16
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QChar* end = decoder.appendToBuffer(m_buffer.data(), value);
        return QStringView(m_buffer.constData(), end - m_buffer.constData());
    }

    QStringMatcher m_matcher;
    bool m_isAscii;
    bool m_foldsToAscii;  // an ASCII value can hold it only then
    QByteArray m_lowerAscii;  // when m_isAscii
    QString m_buffer;
};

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
    if (auto* kept = static_cast<Needle*>(sqlite3_get_auxdata(context, 1))) {
        sqlite3_result_int(context, kept->isIn(textOf(arguments[0])));
        return;
    }
    auto needle = std::make_unique<Needle>(QString::fromUtf8(textOf(arguments[1])));
    sqlite3_result_int(context, needle->isIn(textOf(arguments[0])));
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
    return Needle(text).isIn(value);
}
