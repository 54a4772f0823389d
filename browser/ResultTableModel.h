#pragma once

#include <optional>

#include "db/RequestId.h"
#include "db/RowPage.h"
#include "views/RowWindowModel.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>

// The result table: the rows of one table or query, read in pages on demand. It answers
// from the pages it holds; a row whose page is not here yet shows a quiet placeholder and
// the model asks for its page (pageWanted). Pages far from those asked for last are
// dropped, so memory stays bounded however long the table and however far the user
// scrolls. Each read is known by its ticket: pages of an older read are never shown.
class ResultTableModel final : public RowWindowModel
{
    Q_OBJECT

public:
    // The pages kept at most, and the memory they may take.
    static constexpr int kMaxPages = 64;
    static constexpr qsizetype kMaxCachedBytes = 48 * 1024 * 1024;
    // Asked of data(): true while the row's page is on its way.
    static constexpr int PendingRole = Qt::UserRole + 1;
    // SQLite's type of the value (SQLITE_INTEGER ... SQLITE_NULL).
    static constexpr int TypeRole = Qt::UserRole + 2;

    explicit ResultTableModel(QObject* parent = nullptr);
    ~ResultTableModel() override;

    ReadTicket ticket() const;
    QStringList columns() const;
    bool isCountComplete() const;
    // True when the rows shown come with their keys: the rows of a table, which can be changed.
    bool rowsHaveKeys() const;
    // No cell is edited while the file is open read-only.
    void setReadOnly(bool readOnly);

    // A read has begun; results of earlier reads are ignored from now on. What is shown
    // stays until the new rows arrive.
    void expect(ReadTicket ticket);
    // The read's columns and its first page; `complete` when the page holds every row.
    void showRows(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    // The same rows read afresh after they were changed: the place in the list, the number
    // of rows and the rows in view stay until fresh pages and the fresh count replace them,
    // so nothing jumps or flickers. With other columns it is showRows.
    void refreshRows(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    // The read failed before any row: its columns and no rows.
    void showNoRows(ReadTicket ticket, const QStringList& columns);
    void addPage(ReadTicket ticket, const RowPage& page);
    void forgetPage(ReadTicket ticket, qint64 page);  // it will not come: it may be asked for again
    // The page could not be read, or only its first rows (added before): the others show
    // as unread, and it is not asked for again until the rows are read afresh.
    void markPageFailed(ReadTicket ticket, qint64 page);
    void setCountedRows(ReadTicket ticket, qint64 rows, bool complete);
    // Empties the header; the rows stay, but with no column nothing shows.
    void removeAllColumns();
    // Shows nothing at all: no columns, no rows.
    void clear();

    // The text a cell shows of a value: its first line, at most the characters a page keeps.
    static QString shownText(const QString& value);
    // What a cell shows of a value of the given type, as kept in a page: "NULL" for NULL,
    // "BLOB, 1.2 kB" for a BLOB (kept as its size), the shown text otherwise.
    static QString cellText(const QString& value, int type);
    // What a cell shows of a text that is not valid UTF-8, kept as its size in bytes (see
    // RowPage): "TEXT, 3 bytes, not UTF-8", never taken for an empty text.
    static QString notUtf8Text(const QString& size);

    // The key of a row of the whole list (see RowPage), when its page is at hand; empty
    // otherwise, and for rows of a query or a view.
    QVariantList keyOf(qint64 row) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A cell of a table's row can be edited when the page holds its value whole: not a
    // BLOB, not a text cut to the prefix that a page keeps, not bytes that are not UTF-8.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Does not change the cell: asks for the change (cellEdited) when the text differs from
    // what the cell holds. The cell shows the stored value until the change is read back.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    struct WholeValue
    {
        int type = 0;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_NULL
        QString text;  // as SQLite writes it; null for NULL
    };
    // The value of a cell when the page at hand holds it whole: not a BLOB, not a text cut
    // to its first characters, not bytes that are not UTF-8. Nothing otherwise.
    std::optional<WholeValue> wholeValue(const QModelIndex& index) const;
    // About how many characters these columns of so many rows hold, judged by the rows at hand.
    qint64 estimatedCharacters(qint64 rows, const QList<int>& columns) const;

signals:
    void pageWanted(ReadTicket ticket, qint64 page);
    void cellEdited(qint64 row, int column, const QString& text);

private:
    bool holds(const QModelIndex& index) const;
    QVariant cellData(const QString& value, int type, int role) const;
    QVariant notUtf8Data(const QString& size, int role) const;
    const RowPage* pageOf(qint64 row) const;
    // The fresh page of the row, or else the page it had before the rows were read afresh.
    const RowPage* shownPageOf(qint64 row) const;
    bool isEditable(const QModelIndex& index) const;
    bool isUnread(qint64 row, const RowPage* page) const;
    void want(qint64 page) const;
    void store(const RowPage& page);
    void dropFarPages(qint64 nearPage);
    void announceRows(qint64 first, qint64 count);
    void startOver(ReadTicket ticket, const QStringList& columns);

    QStringList m_columns;
    ReadTicket m_ticket;
    ReadTicket m_shownTicket;
    bool m_countComplete = true;
    bool m_rowsHaveKeys = false;
    bool m_readOnly = false;
    QHash<qint64, RowPage> m_pages;
    QHash<qint64, RowPage> m_stalePages;  // shown until fresh ones replace them
    qsizetype m_cachedBytes = 0;
    QList<qint64> m_failedPages;
    mutable QList<qint64> m_wanted;  // asked for and not here yet; the latest last
    mutable qint64 m_lastWanted = 0;
    // Cells write in the view's font; NULL in its italic, so that it never reads as the text "NULL".
    QFont m_nullFont;
};
