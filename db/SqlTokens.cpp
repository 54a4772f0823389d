#include "db/SqlTokens.h"

namespace {

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 0x7f;
}

// Where the quoted text opened at `position` ends (past its closing quote); a doubled
// quote stands for one.
qsizetype quotedEnd(const QString& sql, qsizetype position, QChar close)
{
    qsizetype at = position + 1;
    while (at < sql.size()) {
        if (sql[at] == close) {
            if (close != u']' && at + 1 < sql.size() && sql[at + 1] == close) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return sql.size();
}

qsizetype numberEnd(const QString& sql, qsizetype at)
{
    while (at < sql.size()) {
        const QChar c = sql[at];
        if (c.isLetterOrNumber() || c == u'.' || c == u'_')
            ++at;
        else if ((c == u'+' || c == u'-') && at > 0 && (sql[at - 1] == u'e' || sql[at - 1] == u'E'))
            ++at;
        else
            break;
    }
    return at;
}

}  // namespace

QString SqlTokens::Token::name() const
{
    if (kind != Kind::QuotedName && kind != Kind::String)
        return text;
    const QChar open = text.front();
    const QChar close = open == u'[' ? u']' : open;
    QString inner = text.mid(1, text.size() - 2);
    if (open != u'[')
        inner.replace(QString(2, close), QString(close));
    return inner;
}

bool SqlTokens::Token::is(QStringView keyword) const
{
    return kind == Kind::Word && text.compare(keyword, Qt::CaseInsensitive) == 0;
}

bool SqlTokens::Token::isSymbol(QChar symbol) const
{
    return kind == Kind::Symbol && text.size() == 1 && text.front() == symbol;
}

QList<SqlTokens::Token> SqlTokens::split(const QString& sql)
{
    QList<Token> tokens;
    qsizetype at = 0;
    while (at < sql.size()) {
        const QChar c = sql[at];
        if (c.isSpace()) {
            ++at;
            continue;
        }
        if (c == u'-' && at + 1 < sql.size() && sql[at + 1] == u'-') {
            const qsizetype lineEnd = sql.indexOf(u'\n', at);
            at = lineEnd < 0 ? sql.size() : lineEnd + 1;
            continue;
        }
        if (c == u'/' && at + 1 < sql.size() && sql[at + 1] == u'*') {
            const qsizetype commentEnd = sql.indexOf(QStringLiteral("*/"), at + 2);
            at = commentEnd < 0 ? sql.size() : commentEnd + 2;
            continue;
        }
        Token token;
        token.begin = at;
        if (c == u'\'') {
            token.kind = Kind::String;
            token.end = quotedEnd(sql, at, u'\'');
        } else if (c == u'"' || c == u'`' || c == u'[') {
            token.kind = Kind::QuotedName;
            token.end = quotedEnd(sql, at, c == u'[' ? u']' : c);
        } else if (c.isDigit() || (c == u'.' && at + 1 < sql.size() && sql[at + 1].isDigit())) {
            token.kind = Kind::Number;
            token.end = numberEnd(sql, at);
        } else if (isNamePart(c)) {
            token.kind = Kind::Word;
            token.end = at + 1;
            while (token.end < sql.size() && isNamePart(sql[token.end]))
                ++token.end;
        } else {
            token.kind = Kind::Symbol;
            token.end = at + 1;
        }
        token.text = sql.mid(token.begin, token.end - token.begin);
        tokens.append(token);
        at = token.end;
    }
    return tokens;
}

qsizetype SqlTokens::closing(const QList<Token>& tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype at = open; at < tokens.size(); ++at) {
        if (tokens[at].isSymbol(u'('))
            ++depth;
        else if (tokens[at].isSymbol(u')') && --depth == 0)
            return at;
    }
    return tokens.size() - 1;
}

bool SqlTokens::mentions(const QString& sql, const QString& name)
{
    for (const Token& token : split(sql)) {
        if (token.isName() && token.name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
