#pragma once

#include <QSyntaxHighlighter>
#include <QStringView>
#include <QTextCharFormat>

class QTextDocument;

// Colours SQL as it is typed: keywords, string literals, quoted identifiers, numbers and
// comments. Strings, quoted identifiers and block comments may run over several lines;
// the block state carries the open one to the next line, so a keyword inside any of
// them never lights up.
//
// Qt lays out and colours a line as a whole at every change to it, in time that grows with
// its length and its number of coloured tokens. While the document holds a line longer than
// kLongestHighlightedLine (a generated statement, say), the highlighter pauses: the document shows
// plain text, as in any plain editor. Colours come back once no such line is left. So it does
// while the document is longer than kLongestHighlightedText: the colours of every line of a
// script of tens of megabytes would take more memory than its text many times over.
class SqlHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum class Kind { Keyword, String, Identifier, Number, Comment };
    static constexpr qsizetype kLongestHighlightedLine = 20'000;  // characters
    static constexpr int kLongestHighlightedText = 4'000'000;  // characters

    explicit SqlHighlighter(QTextDocument* document);

    // True while the document holds a line too long to highlight.
    bool isPaused() const;

    // Picks the colours for text on this palette (on a dark one, lighter tones of the same
    // hues) and highlights the document again. The application's palette is used until then.
    void adaptTo(const QPalette& palette);
    // Takes the colours for the palette of the widget that shows the document, now and
    // whenever that palette changes (a dark desktop theme chosen while the program runs).
    void followPaletteOf(QWidget* widget);

    // The format given to text of the kind.
    QTextCharFormat format(Kind kind) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void highlightBlock(const QString& text) override;

private:
    void setFormats(const QPalette& palette);
    void followLineLengths(int position, int removed, int added);
    bool hasLongLine(int position, int added) const;

    // What the end of a line leaves open; stored as the block state.
    enum class OpenSpan { None = 0, BlockComment, String, DoubleQuoted, Bracketed, Backticked };

    struct SpanClosing
    {
        QStringView closer;
        bool doubledCloserEscapes = false;
        Kind kind = Kind::Comment;
    };

    static SpanClosing closingOf(OpenSpan open);
    qsizetype highlightSpan(const QString& text, qsizetype start, qsizetype from, OpenSpan& open);
    qsizetype highlightToken(const QString& text, qsizetype pos, OpenSpan& open);
    qsizetype highlightWord(const QString& text, qsizetype pos);
    qsizetype highlightNumber(const QString& text, qsizetype pos);
    void apply(qsizetype start, qsizetype end, Kind kind);

    QTextCharFormat m_formats[5];
    QTextDocument* m_document;
};
