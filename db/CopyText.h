#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3_stmt;

// Cells gathered for the clipboard: as tab-separated text, and as an HTML table for
// targets that take rich text. A cell that holds a tab, a line break or a quote is quoted,
// inner quotes doubled, as spreadsheets read it; NULL is an empty cell.
class CopyText final
{
public:
    void addRow(const QStringList& cells);
    // The whole value of a column of the row a statement stands on, exactly as stored; a
    // BLOB as its size, and a text that is not UTF-8 as such, as the result table shows them.
    static QString cellOf(sqlite3_stmt* statement, int column);

    // How a BLOB is shown: "BLOB, 1.2 kB".
    static QString blobText(qint64 bytes);
    // How a text that is not valid UTF-8 is shown: "TEXT, 3 bytes, not UTF-8", or without its
    // size when only a part of it was read.
    static QString notUtf8Text(std::optional<qint64> bytes);

    // Rows of cells from tab-separated text, as addRow writes them and spreadsheets copy
    // them: a line a row (LF or CR LF), a tab between cells, a cell starting with a quote read
    // up to its closing quote (line breaks and tabs included, doubled quotes as one). A last
    // line break ends the last row rather than adding an empty one.
    static QList<QStringList> parseTabSeparated(const QString& text);

    QString tabSeparated() const;
    QString html() const;
    qsizetype rowCount() const;
    // What the text and the HTML hold, in bytes.
    qint64 byteSize() const;

private:
    static QString sizeText(qint64 bytes);  // "1.2 kB"
    static QString quotedIfNeeded(const QString& cell);

    QString m_text;
    QString m_html;
    qsizetype m_rows = 0;
};
