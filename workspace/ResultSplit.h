#pragma once

#include "db/QueryResult.h"

#include <QObject>
#include <QPointer>

class LongTableView;
class MessageLine;
class QLabel;
class QTableView;
class QWidget;
class ResultGridController;
class SqlWorkerHost;
class TablePicker;

// A second result beside the result tabs: a result tab's rows shown side by side with the
// one current, read on a connection of its own to the same file, so that both stay
// browsable (paged, sorted, filtered) at once. Closed, its connection goes too.
class ResultSplit final : public QObject
{
    Q_OBJECT

public:
    // Shows its grid in the pane (hidden until something is shown beside), looking `like`
    // the grid of the tabs.
    ResultSplit(QWidget* pane, const QTableView* like, QObject* parent = nullptr);
    ~ResultSplit() override;

    // Shows the rows of a query a run kept, or of a table (`result` empty), of the file at path.
    void showBeside(const QString& file, const QString& title, const std::optional<QueryResult>& result,
                    const QString& table);
    void close();
    bool isShown() const;
    QString file() const;
    LongTableView* view() const;

private:
    void ensureOpen(const QString& file);

    QPointer<QWidget> m_pane;
    QLabel* m_title = nullptr;
    LongTableView* m_view = nullptr;
    SqlWorkerHost* m_worker;  // children: the worker first, so that it goes last
    MessageLine* m_messages;
    TablePicker* m_picker;
    ResultGridController* m_grid;
    QString m_file;  // open on the connection of its own
};
