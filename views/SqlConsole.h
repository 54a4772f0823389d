#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QTextObjectInterface>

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
    static void insertText(QPlainTextEdit& editor, QTextCursor& cursor, const QString& text);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void insertFolding(QTextCursor& cursor, const QString& text);
    QString foldedLine(const QTextFormat& format) const;
    QString label(const QTextFormat& format) const;
    void forgetUnreachableFolds();

    QString m_foldLabel = QStringLiteral("%2 (%1)");
    QHash<int, QString> m_folds;  // folded lines by their id
    int m_nextFold = 1;
};
