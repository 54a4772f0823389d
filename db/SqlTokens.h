#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// SQL text cut into tokens as SQLite's tokenizer would cut it, as far as reading a table's
// definition needs: names (plain or quoted), literals, numbers and single-character symbols.
// Each token keeps where it stands, so that a clause can be taken from the text as written.
class SqlTokens final
{
public:
    enum class Kind { Word, QuotedName, String, Number, Symbol };
    struct Token
    {
        Kind kind = Kind::Symbol;
        qsizetype begin = 0;
        qsizetype end = 0;  // one past its last character
        QString text;       // as written
        // A name's text: a quoted name without its quotes, a word as it is.
        QString name() const;
        // True for a word (not a quoted name) equal to `keyword`, whatever its case.
        bool is(QStringView keyword) const;
        bool isSymbol(QChar symbol) const;
        bool isName() const { return kind == Kind::Word || kind == Kind::QuotedName || kind == Kind::String; }
    };

    SqlTokens() = delete;

    // The tokens of the text; blanks and comments are left out.
    static QList<Token> split(const QString& sql);
    // Where the parenthesis opened at `open` closes (the index of its token); the last
    // token's index when it never does.
    static qsizetype closing(const QList<Token>& tokens, qsizetype open);
    // True when a name token of the text equals `name` (case-insensitively, as SQLite
    // compares names): the text may refer to it.
    static bool mentions(const QString& sql, const QString& name);
};
