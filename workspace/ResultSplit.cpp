#include "workspace/ResultSplit.h"

#include "browser/MessageLine.h"
#include "browser/ResultGridController.h"
#include "browser/TablePicker.h"
#include "db/SqlWorkerHost.h"
#include "util/Localizer.h"
#include "views/LongTableView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ResultSplit::ResultSplit(QWidget* pane, const QTableView* like, QObject* parent)
    : QObject(parent), m_pane(pane), m_worker(new SqlWorkerHost(this)), m_messages(new MessageLine(this)),
      m_picker(new TablePicker(this)), m_grid(new ResultGridController({m_worker, m_messages, m_picker}, this))
{
    auto* layout = new QVBoxLayout(m_pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    m_title = new QLabel(m_pane);
    m_title->setTextFormat(Qt::PlainText);
    auto* closeButton = new QToolButton(m_pane);
    closeButton->setObjectName(QStringLiteral("resultSplitCloseButton"));
    closeButton->setIcon(m_pane->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setToolTip(Localizer::text("ActionCloseBeside"));
    connect(closeButton, &QToolButton::clicked, this, &ResultSplit::close);
    header->addWidget(m_title, 1);
    header->addWidget(closeButton);
    layout->addLayout(header);
    m_view = new LongTableView(m_pane);
    m_view->setObjectName(QStringLiteral("splitTableView"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (like) {
        m_view->setWordWrap(like->wordWrap());
        m_view->setSelectionBehavior(like->selectionBehavior());
        m_view->verticalHeader()->setDefaultSectionSize(like->verticalHeader()->defaultSectionSize());
        m_view->horizontalHeader()->setHighlightSections(like->horizontalHeader()->highlightSections());
    }
    layout->addWidget(m_view, 1);
    auto* status = new QLabel(m_pane);
    status->setTextFormat(Qt::PlainText);
    layout->addWidget(status);
    m_messages->setLabel(status);
    m_grid->setTableView(m_view);
    m_pane->hide();
}

ResultSplit::~ResultSplit() = default;

void ResultSplit::showBeside(const QString& file, const QString& title, const std::optional<QueryResult>& result,
                             const QString& table)
{
    ensureOpen(file);
    m_title->setText(title);
    m_messages->clear();
    if (result) {
        m_grid->showQueryRows(m_worker->showResult(*result), !result->stored);
    } else {
        m_picker->showNames({table}, {});
        m_grid->showTable(table);
    }
    m_pane->show();
}

void ResultSplit::ensureOpen(const QString& file)
{
    if (file == m_file)
        return;
    // Requests run in turn on its thread: the rows asked for next read the file opened here.
    m_worker->openFile(file);
    m_file = file;
}

void ResultSplit::close()
{
    m_pane->hide();
    m_grid->clear();
    m_picker->clear();
    if (!m_file.isEmpty())
        m_worker->closeFile();
    m_file.clear();
}

bool ResultSplit::isShown() const
{
    return !m_pane->isHidden();
}

QString ResultSplit::file() const
{
    return m_file;
}

LongTableView* ResultSplit::view() const
{
    return m_view;
}
