#include "db/SqlText.h"

#include <cctype>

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
