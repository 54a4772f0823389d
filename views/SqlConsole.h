#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QTextObjectInterface>
#include <QTimer>

class QTextCursor;

// The SQL console's editor. Qt lays out a line as a whole at every change to it, in time
// that grows with its length: a pasted line of megabytes would hold the window for seconds
// at every key. So a pasted or dropped line longer than kLongestUnfolded is shown folded:
// one compact mark that names its length and beginning, standing for the whole line. The
// text read from the console (to run, to copy, for the history's draft) has each folded
// line in its place; deleting the mark deletes the line, and Undo brings it back.
// Works as a promoted widget in Designer forms in place of QPlainTextEdit.
class SqlConsole final : public QPlainTextEdit, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr qsizetype kLongestUnfolded = 20'000;  // characters

    explicit SqlConsole(QWidget* parent = nullptr);

    // What a fold's mark says: %1 the line's length in characters, %2 its beginning.
    void setFoldLabel(const QString& label);

    // The text of the editor from the cursor's anchor to its position (the whole text when
    // it selects nothing), lines joined by '\n', each folded line in its place. Any plain
    // text editor may be asked.
    static QString textOf(const QPlainTextEdit& editor, const QTextCursor& range);
    static QString textOf(const QPlainTextEdit& editor);
    // Inserts the text at the cursor, in one step that Undo takes back; in a console, lines
    // too long to lay out quickly are folded.
    // A console still loading its text puts the rest in first, so that the cursor then made
    // over the document sees the whole text.
    static void insertText(QPlainTextEdit& editor, QTextCursor& cursor, const QString& text);
    static void finishLoading(QPlainTextEdit& editor);

    // Puts a text into the empty editor by parts, one part a turn of the event loop: the
    // window shows the first lines at once (the first part holds at least `firstPart`
    // characters) and keeps answering while a long text comes in. Meanwhile the editor is
    // read-only and keeps no Undo steps, and textOf already gives the whole text.
    // textLoaded() says when the whole text is in.
    void loadText(const QString& text, qsizetype firstPart);
    bool isLoading() const;
    // Whatever is still to come is put in at once.
    void finishLoading();

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

signals:
    void textLoaded();

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    static QString documentText(const QPlainTextEdit& editor, const QTextCursor& range);
    void insertFolding(QTextCursor& cursor, const QString& text);
    QString foldedLine(const QTextFormat& format) const;
    QString label(const QTextFormat& format) const;
    void forgetUnreachableFolds();
    void loadUpTo(qsizetype end);
    void loadMore();

    static constexpr qsizetype kLoadPart = 128 * 1024;  // characters put in at a time
    static constexpr int kLoadTurnMs = 8;  // the longest a turn puts text in
    static constexpr int kFirstPartShownMs = 40;  // time for the window to show the first part

    QString m_foldLabel = QStringLiteral("%2 (%1)");
    QHash<int, QString> m_folds;  // folded lines by their id
    int m_nextFold = 1;
    QString m_loading;  // the text being loaded, and how much of it is in
    qsizetype m_loadedUpTo = 0;
    bool m_loadingText = false;
    bool m_wasReadOnly = false;
    QTimer m_loadTimer;
};
