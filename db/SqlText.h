#pragma once

#include <QByteArrayView>
#include <QString>

// Reading SQL text the way SQLite's tokenizer does, as far as telling statements apart
// needs: blanks, comments, string literals and quoted names.
class SqlText final
{
public:
    SqlText() = delete;

    // True when the text holds nothing but blanks, comments and semicolons.
    static bool isEmpty(QByteArrayView text);
    // True when, after the first statement of the text (up to its semicolon, outside
    // literals and comments), more than blanks, comments and semicolons follow.
    static bool holdsMoreThanOneStatement(QByteArrayView text);
    // The first statement of the text, without its semicolon and what follows.
    static QString firstStatement(const QString& text);

private:
    // Where the blank or comment that starts at `position` ends; `position` when none does.
    static qsizetype skipBlankOrComment(QByteArrayView text, qsizetype position);
    // Where the literal or quoted name that starts at `position` ends; `position` when none does.
    static qsizetype skipQuoted(QByteArrayView text, qsizetype position);
    // Where the first semicolon outside literals and comments stands; the size when none does.
    static qsizetype firstStatementEnd(QByteArrayView text);
};
