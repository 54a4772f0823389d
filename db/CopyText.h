#pragma once

#include <QString>
#include <QStringList>

struct sqlite3_stmt;

// Cells gathered for the clipboard: as tab-separated text, and as an HTML table for
// targets that take rich text. A cell that holds a tab, a line break or a quote is quoted,
// inner quotes doubled, as spreadsheets read it; NULL is an empty cell.
class CopyText final
{
public:
    void addRow(const QStringList& cells);
    // The whole value of a column of the row a statement stands on; a BLOB as its size,
    // as the result table shows it.
    static QString cellOf(sqlite3_stmt* statement, int column);

    // How a BLOB is shown: "BLOB, 1.2 kB".
    static QString blobText(qint64 bytes);

    QString tabSeparated() const;
    QString html() const;
    qsizetype rowCount() const;

private:
    static QString quotedIfNeeded(const QString& cell);

    QString m_text;
    QString m_html;
    qsizetype m_rows = 0;
};
