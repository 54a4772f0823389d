#pragma once

#include "db/QueryResult.h"

#include <QObject>
#include <QPointer>

class LongTableView;
class MessageLine;
class QLabel;
class QSplitter;
class QTabWidget;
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
    // Puts a horizontal splitter where the result tabs are, the tabs on its left; its grid
    // looks `like` the one of the tabs.
    ResultSplit(QTabWidget* resultTabs, const QTableView* like, QObject* parent = nullptr);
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

    QPointer<QSplitter> m_splitter;
    QWidget* m_pane = nullptr;  // in the splitter
    QLabel* m_title = nullptr;
    LongTableView* m_view = nullptr;
    SqlWorkerHost* m_worker;  // children: the worker first, so that it goes last
    MessageLine* m_messages;
    TablePicker* m_picker;
    ResultGridController* m_grid;
    QString m_file;  // open on the connection of its own
};
