#pragma once

#include "db/RequestId.h"

#include <QObject>

#include <optional>
#include <QPointer>
#include <QStringList>

class GridSelection;
class MessageLine;
class QLabel;
class QModelIndex;
class QTableView;
class ResultTableModel;
class SqlWorkerHost;
class TablePicker;
struct RowPage;

// One result grid: its model and view, the rows it shows (a table or view of the file, or
// the rows of a console query), their sort and filters, their count, and reading them again.
// The rows are read on the worker; a read is known by its ticket, and the latest read asked
// for is the one whose rows the grid takes.
class ResultGridController final : public QObject
{
    Q_OBJECT

public:
    struct Peers
    {
        SqlWorkerHost* worker;
        MessageLine* messages;
        TablePicker* picker;
    };
    explicit ResultGridController(const Peers& peers, QObject* parent = nullptr);
    ~ResultGridController() override;

    ResultTableModel* model() const;
    GridSelection* selection() const;
    QTableView* tableView() const;
    // Gives the view the model, the filter row, sorting by a click on a column's title and
    // the selection of cells.
    void setTableView(QTableView* tableView);
    QLabel* rowCountLabel() const;
    void setRowCountLabel(QLabel* label);

    // How a table was looked at: its order and filters, its columns' widths and the row at
    // the top of the view.
    struct Look
    {
        int sortColumn = -1;
        bool descending = false;
        QStringList filters;
        QList<int> columnWidths;
        qint64 topRow = 0;
        bool operator==(const Look&) const = default;
    };
    // Shows a table or view of the file, in its own order and unfiltered or as it was looked
    // at; returns the read's ticket.
    ReadTicket showTable(const QString& table, const std::optional<Look>& look = std::nullopt);
    // How the table shown is looked at now.
    Look look() const;
    // Shows no rows (no table is chosen).
    void showNothing();
    // Takes the rows a console run shows under this ticket; false when a read asked for
    // since replaced them. `sortable`: the query can be run again, sorted and filtered.
    bool showQueryRows(ReadTicket ticket, bool sortable);
    // Reads the rows shown again where they are, keeping the sort and filters: after a change
    // (`rowsKept`: one that moved no row), another program's, or a console statement's.
    // `revealLastRow`: scrolls to the last row once they are counted (a row was added).
    // False when there is nothing to read again (a query read once and kept, no table chosen).
    bool readRowsAgain(bool rowsKept = false, bool revealLastRow = false);
    // The same after a console run: the run is over once its effect is on screen.
    void readRowsAgainAfterRun();
    // Reads up to this ticket are over: their results are not shown.
    void endReads(ReadTicket ticket);
    // Empties the grid: no columns, no count.
    void clear();

    // Ascending, then descending, then the rows' own order, at each click on a column's title.
    void sortByColumn(int column);
    int sortColumn() const;  // -1: not sorted
    bool isSortedDescending() const;
    // Narrows a table, a view or a query's result that can be run again to the rows that
    // the texts under its columns describe.
    void filterAction(const QStringList& filters);
    // Shown in the table's own order, unfiltered: a row added shows at the end.
    bool inOwnOrder() const;

    bool isReading() const;   // the first rows of a read are awaited
    bool isCounting() const;  // the rows shown are being counted
    // A page far into sorted or filtered rows waits until the places of the rows before it
    // are noted; the message line says how far that has come, and Stop ends it.
    bool isJumping() const;
    bool showsQuery() const;
    // The rows of a table are shown with their keys: they can be changed.
    bool canChangeRows() const;
    // The file is open read-only: no row is changed (editabilityChanged tells).
    void setFileReadOnly(bool readOnly);
    // Asks for the whole value of a cell; valueRead of the worker answers with the id.
    TransferId readValue(const QModelIndex& index);

signals:
    void rowsShown(ReadTicket ticket);
    void rowsCounted(ReadTicket ticket, bool complete);
    void countStopped(ReadTicket ticket);
    // The rows shown were read again: values shown elsewhere may be old.
    void rowsRefreshed();
    void activityChanged();
    void countingChanged();
    void editabilityChanged();

private:
    // What the latest read is for; its first rows are awaited unless it reads the rows
    // shown again in the background.
    enum class ReadPurpose { Table, Query, Sort, Filter, ReadAgain, PutBack };
    struct PendingRead
    {
        ReadTicket ticket;
        ReadPurpose purpose = ReadPurpose::Table;
        bool awaited = false;
    };

    void expectRead(ReadTicket ticket, ReadPurpose purpose);
    void onSourceReady(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    void onSourceFailed(ReadTicket ticket, const QStringList& columns, int code, const QString& message);
    void onPageFailed(ReadTicket ticket, qint64 page, int code, const QString& message);
    void onRowsCounted(ReadTicket ticket, qint64 rows, bool complete);
    void onCountFailed(ReadTicket ticket, qint64 rows, int code, const QString& message);
    void onPageRead(ReadTicket ticket, const RowPage& page);
    void onJumpProgress(ReadTicket ticket, qint64 row, qint64 reached, qint64 total);
    // The jump is over: its rows came, it was stopped, or another read replaced the rows.
    void endJump();
    // Stopped: the rows shown before the jump come back on screen.
    void putBackRowsBeforeJump();
    qint64 topRow() const;
    void readAgainDone(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    // After a sort or filter was stopped before its rows came: the order and filters of the
    // rows shown come back, and those rows are read again; the message line says `stoppedKey`.
    void putBackShownRows(const char* stoppedKey);
    ReadTicket readWithSettings();
    void firstRowsArrived();
    void resetSort();
    void showLook(const Look& look);
    void scrollToRowToReach();
    void resetFilters();
    void showSortIndicator();
    void showRowCount();
    void setCounting(bool counting);
    void revealLastRow();
    void fitColumnsToContents();

    Peers m_peers;
    ResultTableModel* m_model;   // child of this controller
    GridSelection* m_selection;  // child of this controller
    QPointer<QTableView> m_tableView;
    QPointer<QLabel> m_rowCountLabel;
    PendingRead m_read;
    bool m_showingQuery = false;
    bool m_fileReadOnly = false;
    bool m_querySortable = false;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    QStringList m_filters;
    std::optional<Look> m_lookToShow;  // for the table read under way
    qint64 m_rowToReach = 0;           // the top row it had, once the count reaches it
    // The order and filters of the rows on screen, which a stopped sort or filter goes back to.
    int m_shownSortColumn = -1;
    bool m_shownSortDescending = false;
    QStringList m_shownFilters;
    bool m_counting = false;
    bool m_jumping = false;
    qint64 m_jumpPage = -1;      // the page the jump waits for
    qint64 m_settledTop = 0;     // the top row when rows last came while no jump waited
    qint64 m_topBeforeJump = 0;
    QString m_jumpText;          // what the message line says of the jump
    bool m_revealLastRow = false;  // after a row was added: show it once the rows are counted
};
