#include "views/SqlHighlighter.h"

#include "views/PaletteTones.h"

#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QPalette>
#include <QFont>
#include <QStringView>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace {

// SQLite's keywords, as its documentation lists them.
constexpr const char* kKeywords[] = {
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC",
    "ATTACH", "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST",
    "CHECK", "COLLATE", "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS",
    "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT",
    "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT", "DO", "DROP", "EACH",
    "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL",
    "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL", "GENERATED", "GLOB",
    "GROUP", "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED",
    "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN",
    "KEY", "LAST", "LEFT", "LIKE", "LIMIT", "MATCH", "MATERIALIZED", "NATURAL", "NO", "NOT",
    "NOTHING", "NOTNULL", "NULL", "NULLS", "OF", "OFFSET", "ON", "OR", "ORDER", "OTHERS",
    "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "QUERY", "RAISE",
    "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE",
    "RESTRICT", "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SELECT", "SET",
    "TABLE", "TEMP", "TEMPORARY", "THEN", "TIES", "TO", "TRANSACTION", "TRIGGER", "UNBOUNDED",
    "UNION", "UNIQUE", "UPDATE", "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE",
    "WINDOW", "WITH", "WITHOUT",
};

bool isKeyword(QStringView word)
{
    // The word is upper-cased into a small buffer and looked up in the list, which is in
    // ASCII order: no allocation, as this runs for every word of the text.
    constexpr qsizetype kLongest = 17;  // CURRENT_TIMESTAMP
    if (word.size() < 2 || word.size() > kLongest)
        return false;
    char upper[kLongest + 1];
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t c = word[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        else if ((c < u'A' || c > u'Z') && c != u'_')
            return false;
        upper[i] = char(c);
    }
    upper[word.size()] = '\0';
    return std::binary_search(std::begin(kKeywords), std::end(kKeywords), static_cast<const char*>(upper),
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// Letters of any script may start an unquoted name, as in SQLite.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || c.isDigit() || c == u'$';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isAt(const QString& text, qsizetype pos, QStringView what)
{
    return QStringView(text).sliced(pos).startsWith(what);
}

bool isDigitAt(const QString& text, qsizetype pos)
{
    return pos < text.size() && isAsciiDigit(text[pos]);
}

qsizetype skipDigits(const QString& text, qsizetype pos)
{
    while (isDigitAt(text, pos))
        ++pos;
    return pos;
}

QTextCharFormat coloured(const char* colour, const QPalette& palette)
{
    QTextCharFormat format;
    format.setForeground(PaletteTones::adaptedText(QColor(QLatin1StringView(colour)), palette));
    return format;
}

}  // namespace

SqlHighlighter::SqlHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(static_cast<QObject*>(document)), m_document(document)
{
    setFormats(QGuiApplication::palette());
    // Connected before the highlighter takes the document, so that a change that brings a
    // long line pauses it before Qt would highlight that line.
    connect(m_document, &QTextDocument::contentsChange, this, &SqlHighlighter::followLineLengths);
    if (m_document->characterCount() <= kLongestHighlightedText && !hasLongLine(0, m_document->characterCount()))
        setDocument(m_document);
}

bool SqlHighlighter::isPaused() const
{
    return document() == nullptr;
}

void SqlHighlighter::followLineLengths(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // While paused, the long line may have gone anywhere in the document; otherwise only the
    // changed lines can have grown.
    const bool paused = isPaused();
    const int length = m_document->characterCount();
    const bool tooLong =
        length > kLongestHighlightedText || (paused ? hasLongLine(0, length) : hasLongLine(position, added));
    if (tooLong == paused)
        return;
    // Taking the document away clears its colours; giving it back highlights it afresh.
    setDocument(tooLong ? nullptr : m_document);
}

// Whether a line that holds a character from position to position + length is too long.
bool SqlHighlighter::hasLongLine(int position, int length) const
{
    if (m_document->characterCount() <= kLongestHighlightedLine)
        return false;
    const QTextBlock last = m_document->findBlock(position + length);
    for (QTextBlock block = m_document->findBlock(position); block.isValid(); block = block.next()) {
        if (block.length() > kLongestHighlightedLine)
            return true;
        if (block == last)
            break;
    }
    return false;
}

void SqlHighlighter::adaptTo(const QPalette& palette)
{
    setFormats(palette);
    rehighlight();
}

void SqlHighlighter::followPaletteOf(QWidget* widget)
{
    widget->installEventFilter(this);
    adaptTo(widget->palette());
}

bool SqlHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        adaptTo(static_cast<QWidget*>(watched)->palette());
    return QSyntaxHighlighter::eventFilter(watched, event);
}

void SqlHighlighter::setFormats(const QPalette& palette)
{
    // Calm colours that keep enough contrast on a white background, carried over to a dark one.
    QTextCharFormat keyword = coloured("#1a4d8f", palette);
    keyword.setFontWeight(QFont::Bold);
    QTextCharFormat comment = coloured("#6a737d", palette);
    comment.setFontItalic(true);
    m_formats[int(Kind::Keyword)] = keyword;
    m_formats[int(Kind::String)] = coloured("#2b7a3b", palette);
    m_formats[int(Kind::Identifier)] = coloured("#6b3fa0", palette);
    m_formats[int(Kind::Number)] = coloured("#a8551e", palette);
    m_formats[int(Kind::Comment)] = comment;
}

QTextCharFormat SqlHighlighter::format(Kind kind) const
{
    return m_formats[int(kind)];
}

void SqlHighlighter::highlightBlock(const QString& text)
{
    auto open = previousBlockState() < 0 ? OpenSpan::None : OpenSpan(previousBlockState());
    qsizetype pos = 0;
    if (open != OpenSpan::None)
        pos = highlightSpan(text, 0, 0, open);
    while (pos < text.size())
        pos = highlightToken(text, pos, open);
    setCurrentBlockState(int(open));
}

// Highlights a span that began at start (on this line or an earlier one), looking for its
// end from `from`. Returns the position past its end, or the end of the line if it stays
// open, in which case `open` is left as it was.
SqlHighlighter::SpanClosing SqlHighlighter::closingOf(OpenSpan open)
{
    // Quotes are escaped by doubling them; brackets and comments have no escape.
    switch (open) {
    case OpenSpan::BlockComment: return {u"*/", false, Kind::Comment};
    case OpenSpan::String: return {u"'", true, Kind::String};
    case OpenSpan::DoubleQuoted: return {u"\"", true, Kind::Identifier};
    case OpenSpan::Bracketed: return {u"]", false, Kind::Identifier};
    case OpenSpan::Backticked: return {u"`", true, Kind::Identifier};
    case OpenSpan::None: break;
    }
    return {};
}

qsizetype SqlHighlighter::highlightSpan(const QString& text, qsizetype start, qsizetype from, OpenSpan& open)
{
    if (open == OpenSpan::None)
        return from;
    const auto [closer, doubledCloserEscapes, kind] = closingOf(open);
    qsizetype end = text.indexOf(closer, from);
    while (end >= 0 && doubledCloserEscapes && isAt(text, end + closer.size(), closer))
        end = text.indexOf(closer, end + 2 * closer.size());
    if (end < 0) {
        apply(start, text.size(), kind);
        return text.size();
    }
    end += closer.size();
    apply(start, end, kind);
    open = OpenSpan::None;
    return end;
}

qsizetype SqlHighlighter::highlightToken(const QString& text, qsizetype pos, OpenSpan& open)
{
    if (isAt(text, pos, u"--")) {
        apply(pos, text.size(), Kind::Comment);
        return text.size();
    }
    if (isAt(text, pos, u"/*")) {
        open = OpenSpan::BlockComment;
        return highlightSpan(text, pos, pos + 2, open);
    }
    const QChar c = text[pos];
    const OpenSpan quoted = c == u'\'' ? OpenSpan::String
                            : c == u'"' ? OpenSpan::DoubleQuoted
                            : c == u'[' ? OpenSpan::Bracketed
                            : c == u'`' ? OpenSpan::Backticked
                                        : OpenSpan::None;
    if (quoted != OpenSpan::None) {
        open = quoted;
        return highlightSpan(text, pos, pos + 1, open);
    }
    if (isAsciiDigit(c) || (c == u'.' && isDigitAt(text, pos + 1)))
        return highlightNumber(text, pos);
    if (isWordStart(c))
        return highlightWord(text, pos);
    // The name of a parameter (:name, @name, $name) is not a keyword even when it reads like one.
    const bool isParameter = (c == u':' || c == u'@' || c == u'$') && pos + 1 < text.size();
    if (isParameter && isWordPart(text[pos + 1])) {
        qsizetype end = pos + 1;
        while (end < text.size() && isWordPart(text[end]))
            ++end;
        return end;
    }
    return pos + 1;
}

qsizetype SqlHighlighter::highlightWord(const QString& text, qsizetype pos)
{
    qsizetype end = pos;
    while (end < text.size() && isWordPart(text[end]))
        ++end;
    if (isKeyword(QStringView(text).sliced(pos, end - pos)))
        apply(pos, end, Kind::Keyword);
    return end;
}

// Integers, reals (1, 1.5, .5, 1., 2e10, 3.0E-2) and hexadecimal integers (0x1F).
qsizetype SqlHighlighter::highlightNumber(const QString& text, qsizetype pos)
{
    qsizetype end = pos;
    const bool isHex = isAt(text, pos, u"0x") || isAt(text, pos, u"0X");
    if (isHex && pos + 2 < text.size() && isHexDigit(text[pos + 2])) {
        end = pos + 2;
        while (end < text.size() && isHexDigit(text[end]))
            ++end;
    } else {
        end = skipDigits(text, end);
        if (end < text.size() && text[end] == u'.')
            end = skipDigits(text, end + 1);
        if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
            const qsizetype exponent = (end + 1 < text.size() && (text[end + 1] == u'+' || text[end + 1] == u'-'))
                                           ? end + 2
                                           : end + 1;
            if (isDigitAt(text, exponent))
                end = skipDigits(text, exponent);
        }
    }
    // Letters straight after the digits make it something other than a number (12abc).
    if (end < text.size() && isWordPart(text[end])) {
        while (end < text.size() && isWordPart(text[end]))
            ++end;
        return end;
    }
    apply(pos, end, Kind::Number);
    return end;
}

void SqlHighlighter::apply(qsizetype start, qsizetype end, Kind kind)
{
    setFormat(int(start), int(end - start), m_formats[int(kind)]);
}
