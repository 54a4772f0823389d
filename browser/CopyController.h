#pragma once

#include "db/RequestId.h"

#include <QObject>

class GridSelection;
class MessageLine;
class Prompter;
class QAction;
class QKeySequence;
class QTableView;
class ResultTableModel;
class SqlWorkerHost;

// Copying from a result grid: the selected cells with their whole values (read on the
// worker, since the grid holds only the shown prefix of the rows in view) to the clipboard
// as tab-separated text and as an HTML table; Select All and Select Rows. It puts its
// actions into the grid's context menu.
class CopyController final : public QObject
{
    Q_OBJECT

public:
    struct Peers
    {
        SqlWorkerHost* worker;
        MessageLine* messages;
        const ResultTableModel* rows;
        GridSelection* selection;
    };
    explicit CopyController(const Peers& peers, QObject* parent = nullptr);
    ~CopyController() override;

    // Adds Copy, Copy with Headers, Select All and Select Rows to the view's actions.
    void addActionsTo(QTableView* view);
    void setPrompter(Prompter* prompter);

    void copyAction(bool withHeaders = false);
    bool isCopying() const;

    // An action of a result grid, in its context menu, with its shortcut for the grid alone.
    static QAction* addGridAction(QTableView* view, const char* name, const QString& text, const QKeySequence& keys);

signals:
    void activityChanged();

private:
    void onRowsCopied(TransferId id, const QString& text, const QString& html, qint64 rows);
    void onCopyFailed(TransferId id, const QString& message);
    void copyEnded();
    // Many rows, or many bytes, are copied only once the user says so.
    bool confirmSize(qint64 rows, const QList<int>& columns);
    QWidget* window() const;

    Peers m_peers;
    Prompter* m_prompter = nullptr;
    TransferId m_copyId;  // the copy on its way; 0: none
};
