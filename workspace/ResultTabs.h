#pragma once

#include "db/QueryResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QComboBox;
class QTabWidget;
class QTableView;
class ResultDelegate;
class ResultSplit;

// The results of each SQL tab, a page each: the table chosen in the pop-up first, then one
// page per query of the last run ("2: SELECT … FROM album"), the last one current. A new run
// replaces the pages of the one before, except those pinned. There is one grid: it moves to
// the page shown, and shows that page's rows (a query's kept rows, or its run again when it
// only reads), so that pages not shown hold no rows read from the file.
class ResultTabs final : public QObject
{
    Q_OBJECT

public:
    // `besidePane`: where a result shown beside the tabs goes.
    ResultTabs(QTabWidget* tabs, QTableView* grid, QWidget* besidePane, ResultDelegate* results, QComboBox* popUp,
               QObject* parent = nullptr);

    // Shows the pages of this SQL tab; `showRows`: the current page's rows are shown too (not
    // when the file shown is about to change, which shows its table anyway).
    void showPagesOf(const QString& sqlTab, bool showRows);
    void setPinned(int index, bool pinned);
    // Shows the page's rows beside the result tabs (the page stays a tab too).
    void showBeside(int index);
    ResultSplit* split() const;
    bool isPinned(int index) const;
    // "2: SELECT … FROM album": the statement's number and first words.
    static QString titleOf(const QueryResult& result);

signals:
    // The grid went to another page.
    void gridMoved();

private:
    struct Page
    {
        std::optional<QueryResult> result;  // none: the table chosen in the pop-up
        bool pinned = false;
    };

    QList<Page>& pages();
    void rebuild(int current);
    void onResultsKept(const QList<QueryResult>& results);
    void onCurrentChanged(int index);
    void onTableChosen();
    void moveGridTo(int index);
    QString tableTitle() const;
    void showContextMenu(const QPoint& position);

    QPointer<QTabWidget> m_tabs;
    QPointer<QTableView> m_grid;
    ResultDelegate* m_results;
    QPointer<QComboBox> m_popUp;
    ResultSplit* m_split;  // child
    QHash<QString, QList<Page>> m_pagesOf;  // by SQL tab
    QHash<QString, int> m_currentOf;
    QString m_sqlTab;
    QString m_runSet;  // the SQL tab the run under way began in
    bool m_quiet = false;  // the pages change without their rows being shown
};
