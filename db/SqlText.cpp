#include "db/SqlText.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace {

// A byte that may stand in a name: SQLite takes every byte of a multi-byte UTF-8 character.
bool isNameByte(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x80 || std::isalnum(value) || byte == '_' || byte == '$';
}

bool startsName(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x80 || std::isalpha(value) || byte == '_';
}

// The spans of UTF-8 text in the characters of the same text as a QString: a byte that does
// not continue a character starts one, and four-byte characters take two.
QList<SqlText::Span> inCharacters(QByteArrayView utf8, const QList<SqlText::Span>& bytes)
{
    QList<qsizetype> offsets;
    for (const SqlText::Span& span : bytes)
        offsets << span.begin << span.end;
    QList<qsizetype> characters;
    characters.reserve(offsets.size());
    qsizetype byte = 0;
    qsizetype character = 0;
    for (const qsizetype offset : offsets) {
        for (; byte < offset; ++byte) {
            const auto value = static_cast<unsigned char>(utf8[byte]);
            if ((value & 0xC0) != 0x80)
                character += value >= 0xF0 ? 2 : 1;
        }
        characters.append(character);
    }
    QList<SqlText::Span> spans;
    for (qsizetype n = 0; n + 1 < characters.size(); n += 2)
        spans.append({characters[n], characters[n + 1]});
    return spans;
}

}  // namespace

bool SqlText::isEmpty(QByteArrayView text)
{
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype next = skipBlankOrComment(text, position);
        if (next != position) {
            position = next;
        } else if (text[position] == ';') {
            ++position;
        } else {
            return false;
        }
    }
    return true;
}

bool SqlText::holdsMoreThanOneStatement(QByteArrayView text)
{
    const qsizetype end = firstStatementEnd(text);
    return end < text.size() && !isEmpty(text.sliced(end + 1));
}

QString SqlText::firstStatement(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return QString::fromUtf8(utf8.first(firstStatementEnd(utf8))).trimmed();
}

qsizetype SqlText::firstStatementEnd(QByteArrayView text)
{
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype next = skipBlankOrComment(text, position);
        if (next == position)
            next = skipQuoted(text, position);
        if (next != position) {
            position = next;
            continue;
        }
        if (text[position] == ';')
            return position;
        ++position;
    }
    return text.size();
}

qsizetype SqlText::skipBlankOrComment(QByteArrayView text, qsizetype position)
{
    const char first = text[position];
    if (std::isspace(static_cast<unsigned char>(first)))
        return position + 1;
    const bool hasSecond = position + 1 < text.size();
    if (first == '-' && hasSecond && text[position + 1] == '-') {
        const qsizetype end = text.indexOf('\n', position);
        return end < 0 ? text.size() : end + 1;
    }
    if (first == '/' && hasSecond && text[position + 1] == '*') {
        const qsizetype end = text.indexOf(QByteArrayView("*/"), position + 2);
        return end < 0 ? text.size() : end + 2;
    }
    return position;
}

qsizetype SqlText::skipQuoted(QByteArrayView text, qsizetype position)
{
    const char opening = text[position];
    const char closing = opening == '[' ? ']' : opening;
    if (opening != '\'' && opening != '"' && opening != '`' && opening != '[')
        return position;
    // A doubled quote inside stands for one and does not end the literal.
    qsizetype end = position + 1;
    while (end < text.size()) {
        if (text[end] == closing) {
            if (closing != ']' && end + 1 < text.size() && text[end + 1] == closing) {
                end += 2;
                continue;
            }
            return end + 1;
        }
        ++end;
    }
    return text.size();
}

QList<SqlText::Span> SqlText::statements(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return inCharacters(utf8, statementBytes(utf8));
}

QList<SqlText::Span> SqlText::statementBytes(QByteArrayView text)
{
    QList<Span> spans;
    qsizetype begin = -1;  // the first token of the statement under way
    qsizetype lastTokenEnd = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype afterBlank = skipBlankOrComment(text, position);
        if (afterBlank != position) {
            position = afterBlank;
            continue;
        }
        if (text[position] == ';' && begin < 0) {
            ++position;  // an empty statement
            continue;
        }
        if (begin < 0)
            begin = position;
        if (text[position] == ';') {
            ++position;
            lastTokenEnd = position;
            // Only SQLite knows whether this semicolon ends the statement or one inside a
            // trigger's body.
            const QByteArray candidate = text.sliced(begin, position - begin).toByteArray();
            if (sqlite3_complete(candidate.constData())) {
                spans.append({begin, position});
                begin = -1;
            }
            continue;
        }
        const qsizetype afterQuoted = skipQuoted(text, position);
        position = afterQuoted != position ? afterQuoted : position + 1;
        lastTokenEnd = position;
    }
    if (begin >= 0)
        spans.append({begin, lastTokenEnd});
    return spans;
}

SqlText::Span SqlText::statementAt(const QString& text, qsizetype position)
{
    const QList<Span> spans = statements(text);
    if (spans.isEmpty())
        return {};
    const auto after = std::upper_bound(spans.begin(), spans.end(), position,
                                        [](qsizetype at, const Span& span) { return at < span.begin; });
    return after == spans.begin() ? spans.front() : *(after - 1);
}

QStringList SqlText::parameterNames(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QStringList names;
    for (const Span& span : statementBytes(utf8))
        appendParameters(QByteArrayView(utf8).sliced(span.begin, span.end - span.begin), names);
    return names;
}

void SqlText::appendParameters(QByteArrayView statement, QStringList& names)
{
    // Numbered as SQLite numbers them: a name takes the next number when it first appears,
    // "?NNN" takes NNN, and "?" the one after the largest so far.
    QHash<QString, int> numbers;
    int largest = 0;
    qsizetype position = 0;
    const auto add = [&names](const QString& name) {
        if (!names.contains(name))
            names.append(name);
    };
    while (position < statement.size()) {
        qsizetype next = skipBlankOrComment(statement, position);
        if (next == position)
            next = skipQuoted(statement, position);
        if (next != position) {
            position = next;
            continue;
        }
        const char byte = statement[position];
        next = position + 1;
        if (byte == '?') {
            while (next < statement.size() && std::isdigit(static_cast<unsigned char>(statement[next])))
                ++next;
            const int number = next > position + 1 ? statement.sliced(position + 1, next - position - 1).toInt() : largest + 1;
            largest = std::max(largest, number);
            add(QStringLiteral("?%1").arg(number));
        } else if ((byte == ':' || byte == '@' || byte == '$') && next < statement.size() && isNameByte(statement[next])) {
            while (next < statement.size() && isNameByte(statement[next]))
                ++next;
            const QString name = QString::fromUtf8(statement.sliced(position, next - position));
            if (!numbers.contains(name))
                numbers.insert(name, ++largest);
            add(name);
        } else if (startsName(byte) || std::isdigit(static_cast<unsigned char>(byte))) {
            // A name or number as a whole: a `$` inside a name starts no parameter.
            while (next < statement.size() && isNameByte(statement[next]))
                ++next;
        }
        position = next;
    }
}
