#include "workspace/ResultTabs.h"

#include "browser/ResultDelegate.h"
#include "util/Localizer.h"
#include "workspace/ResultSplit.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr qsizetype kLongestTitle = 32;

}  // namespace

ResultTabs::ResultTabs(QTabWidget* tabs, QTableView* grid, QWidget* besidePane, ResultDelegate* results, QComboBox* popUp,
                       QObject* parent)
    : QObject(parent), m_tabs(tabs), m_grid(grid), m_results(results), m_popUp(popUp),
      m_split(new ResultSplit(besidePane, grid, this))
{
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, &ResultTabs::showContextMenu);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ResultTabs::onCurrentChanged);
    connect(m_results, &ResultDelegate::resultsKept, this, &ResultTabs::onResultsKept);
    connect(m_results, &ResultDelegate::runStarted, this, [this] { m_runSet = m_sqlTab; });
    connect(m_results, &ResultDelegate::runRowsSetAside, this, [this] { onCurrentChanged(m_tabs->currentIndex()); });
    connect(m_popUp, &QComboBox::activated, this, &ResultTabs::onTableChosen);
    connect(m_popUp, &QComboBox::currentTextChanged, this, [this] {
        if (m_tabs->count() > 0)
            m_tabs->setTabText(0, tableTitle());
    });
    pages();
    rebuild(0);
}

QString ResultTabs::titleOf(const QueryResult& result)
{
    // "SELECT … FROM album": the first word, and the table it reads from, when it is long.
    const QString text = result.sql.simplified().remove(QRegularExpression(QStringLiteral(";$")));
    QString words = text;
    if (text.size() > kLongestTitle) {
        static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\\S+)"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = from.match(text);
        const QString first = text.section(QLatin1Char(' '), 0, 0);
        words = match.hasMatch() ? first + QStringLiteral(" … ") + match.captured(0) : text.left(kLongestTitle) + QStringLiteral("…");
    }
    return QStringLiteral("%1: %2").arg(result.statement).arg(words);
}

QList<ResultTabs::Page>& ResultTabs::pages()
{
    QList<Page>& list = m_pagesOf[m_sqlTab];
    if (list.isEmpty())
        list.append(Page{});  // the table chosen in the pop-up
    return list;
}

QString ResultTabs::tableTitle() const
{
    return m_popUp && !m_popUp->currentText().isEmpty() ? m_popUp->currentText() : Localizer::text("ResultTableTitle");
}

void ResultTabs::rebuild(int current)
{
    const QList<Page>& list = pages();
    m_quiet = true;
    // The grid leaves its page before the pages go.
    m_grid->setParent(m_tabs);
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    for (const Page& page : list) {
        auto* widget = new QWidget(m_tabs);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString title = page.result ? titleOf(*page.result) : tableTitle();
        m_tabs->addTab(widget, page.pinned ? Localizer::text("ResultPinned").arg(title) : title);
        if (page.result)
            m_tabs->setTabToolTip(m_tabs->count() - 1, page.result->sql);
    }
    const int shown = std::clamp(current, 0, int(list.size()) - 1);
    m_tabs->setCurrentIndex(shown);
    moveGridTo(shown);
    m_currentOf.insert(m_sqlTab, shown);
    m_quiet = false;
}

void ResultTabs::moveGridTo(int index)
{
    QWidget* page = m_tabs->widget(index);
    if (!page || m_grid->parentWidget() == page)
        return;
    page->layout()->addWidget(m_grid);
    m_grid->show();
    emit gridMoved();
}

void ResultTabs::showPagesOf(const QString& sqlTab, bool showRows)
{
    if (sqlTab == m_sqlTab && m_tabs->count() > 0 && !showRows)
        return;
    m_sqlTab = sqlTab;
    rebuild(m_currentOf.value(sqlTab, 0));
    if (showRows)
        onCurrentChanged(m_tabs->currentIndex());
}

void ResultTabs::onCurrentChanged(int index)
{
    if (m_quiet || index < 0)
        return;
    moveGridTo(index);
    m_currentOf.insert(m_sqlTab, index);
    const QList<Page>& list = pages();
    if (index >= list.size())
        return;
    if (list[index].result)
        m_results->showKeptResult(*list[index].result);
    else
        m_results->updateTableView();
}

void ResultTabs::onResultsKept(const QList<QueryResult>& results)
{
    // A run's results belong to the SQL tab it began in, shown or not.
    QList<Page>& list = m_pagesOf[m_runSet];
    if (list.isEmpty())
        list.append(Page{});
    QList<Page> kept{list.first()};
    for (qsizetype index = 1; index < list.size(); ++index) {
        if (list[index].pinned)
            kept.append(list[index]);
    }
    for (const QueryResult& result : results)
        kept.append(Page{result, false});
    list = kept;
    if (m_runSet != m_sqlTab) {
        m_currentOf.insert(m_runSet, int(list.size()) - 1);
        return;
    }
    // The run shows its last query's rows itself.
    rebuild(int(list.size()) - 1);
}

void ResultTabs::onTableChosen()
{
    // The table chosen shows on the table's page, which the pop-up's choice already shows.
    m_quiet = true;
    m_tabs->setCurrentIndex(0);
    moveGridTo(0);
    m_currentOf.insert(m_sqlTab, 0);
    m_quiet = false;
}

void ResultTabs::setPinned(int index, bool pinned)
{
    QList<Page>& list = pages();
    if (index <= 0 || index >= list.size())
        return;  // the table's page stays whatever runs
    list[index].pinned = pinned;
    const QString title = titleOf(*list[index].result);
    m_tabs->setTabText(index, pinned ? Localizer::text("ResultPinned").arg(title) : title);
}

bool ResultTabs::isPinned(int index) const
{
    const QList<Page> list = m_pagesOf.value(m_sqlTab);
    return index > 0 && index < list.size() && list[index].pinned;
}

void ResultTabs::showContextMenu(const QPoint& position)
{
    const int index = m_tabs->tabBar()->tabAt(position);
    if (index < 0)
        return;
    QMenu menu(m_tabs);
    QAction* beside = menu.addAction(Localizer::text("ActionShowBeside"));
    QAction* pin = nullptr;
    if (index > 0) {
        pin = menu.addAction(Localizer::text("ActionPinResult"));
        pin->setCheckable(true);
        pin->setChecked(isPinned(index));
    }
    QAction* chosen = menu.exec(m_tabs->tabBar()->mapToGlobal(position));
    if (chosen == beside)
        showBeside(index);
    else if (chosen && chosen == pin)
        setPinned(index, pin->isChecked());
}

void ResultTabs::showBeside(int index)
{
    const QList<Page>& list = pages();
    if (index < 0 || index >= list.size() || m_results->filePath().isEmpty())
        return;
    m_split->showBeside(m_results->filePath(), m_tabs->tabText(index), list[index].result, m_popUp ? m_popUp->currentText() : QString());
}

ResultSplit* ResultTabs::split() const
{
    return m_split;
}
