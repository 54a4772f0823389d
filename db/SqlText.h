#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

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

    // Where a statement stands in a text, in the text's characters: from its first token up
    // to and with its semicolon (a last statement without one ends with its last token).
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        bool operator==(const Span&) const = default;
    };
    // The statements of the text, split where SQLite ends them: a semicolon inside a
    // trigger's body, a literal or a comment ends none.
    static QList<Span> statements(const QString& text);
    // The statement the cursor at `position` is in; in the blanks between two statements the
    // one before. An empty span when the text holds no statement.
    static Span statementAt(const QString& text, qsizetype position);
    // The parameters of the text's statements as they are written (":id", "@name", "$x",
    // "?3"), in the order they first appear; an anonymous "?" is named by the number SQLite
    // gives it in its statement ("?1", "?2"), which is how it is bound.
    static QStringList parameterNames(const QString& text);

private:
    // Where the blank or comment that starts at `position` ends; `position` when none does.
    static qsizetype skipBlankOrComment(QByteArrayView text, qsizetype position);
    // Where the literal or quoted name that starts at `position` ends; `position` when none does.
    static qsizetype skipQuoted(QByteArrayView text, qsizetype position);
    // Where the first semicolon outside literals and comments stands; the size when none does.
    static qsizetype firstStatementEnd(QByteArrayView text);
    // The statements of UTF-8 text, in bytes.
    static QList<Span> statementBytes(QByteArrayView text);
    // Adds the parameters of one statement (UTF-8) that `names` does not hold yet.
    static void appendParameters(QByteArrayView statement, QStringList& names);
};
