#pragma once

#include "db/RequestId.h"

#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>

class Prompter;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ResultDelegate;

// The value panel: the current cell of the result table in full. A text with its line
// breaks, JSON pretty-printed when it parses, a BLOB (or a text that is not UTF-8) as a hex
// dump with offsets or, when it is a PNG, JPEG, GIF or BMP image, as the picture. The value is read whole on the worker
// only when its cell becomes current, and shown a page at a time, so a value of many
// megabytes never holds up the window. Copy puts it on the clipboard, Save to File writes
// its bytes.
class ValueInspector final : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kTextPageChars = 64 * 1024;
    static constexpr qsizetype kHexPageBytes = 4096;

    ValueInspector(ResultDelegate& results, Prompter& prompter, QObject* parent = nullptr);
    ~ValueInspector() override;

    void setWidgets(QStackedWidget* stack, QPlainTextEdit* textView, QLabel* imageLabel, QLabel* pageLabel,
                    QPushButton* previous, QPushButton* next, QPushButton* copy, QPushButton* save);

    // Shows the value of the cell: from the rows at hand when they hold it whole, otherwise
    // read whole on the worker, one read at a time, the latest cell asked for next.
    void showCell(const QModelIndex& index);
    // A hidden panel reads nothing (default: shown).
    void setPanelVisible(bool visible);
    bool isReading() const;  // a value is on its way from the worker
    void previousPage();
    void nextPage();
    void copyAction();
    void saveAction();

    int pageCount() const;
    int page() const;

    // Sixteen bytes a line: the offset, the bytes in hex, and those that are printable.
    static QString hexDump(QByteArrayView bytes, qint64 firstOffset);
    // The JSON object or array the text holds, indented; nothing when it holds none.
    static std::optional<QString> prettyJson(const QByteArray& text);
    // The kind of file the bytes start as ("PNG", "PDF", "ZIP"…), told by their first bytes;
    // empty when none is known.
    static QString blobKind(QByteArrayView bytes);
    // What a BLOB is: "BLOB, 1,024 bytes, PNG".
    static QString blobDescription(QByteArrayView bytes);

private:
    void onValueRead(TransferId id, int type, const QByteArray& bytes);
    void showNothing();
    void showValue(int type, const QByteArray& bytes);
    void showPage();
    void setDumpLayout(bool dump);
    bool isText() const;
    bool isBytes() const;  // shown as a hex dump: a BLOB that is no picture, a text that is not UTF-8

    ResultDelegate& m_results;
    Prompter& m_prompter;
    QPointer<QStackedWidget> m_stack;
    QPointer<QPlainTextEdit> m_textView;
    QFont m_textFont;  // the text view's own, for texts
    QPointer<QLabel> m_imageLabel;
    QPointer<QLabel> m_pageLabel;
    QPointer<QPushButton> m_previous;
    QPointer<QPushButton> m_next;
    TransferId m_awaited;  // the read on its way; 0: none
    QPersistentModelIndex m_waiting;  // the cell to read once it is back
    bool m_panelVisible = true;
    bool m_hasValue = false;  // a value is shown, not the nothing shown while one is awaited
    int m_type = 0;
    QByteArray m_bytes;
    QString m_text;  // a text value, JSON pretty-printed
    bool m_isText = false;  // a number, or a text that is valid UTF-8
    bool m_isImage = false;
    int m_page = 0;
};
