#include "browser/ResultDelegate.h"

#include "browser/ResultTableModel.h"
#include "db/DB.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int kRowsMeasuredForWidth = 200;
constexpr int kWidestColumn = 320;

// Only these exact prefixes mark a query; any other text is run as statements.
bool isQuery(const QString& text)
{
    return text.startsWith(QLatin1StringView("SELECT")) || text.startsWith(QLatin1StringView("select"));
}

}  // namespace

ResultDelegate::ResultDelegate(QObject* parent)
    : QObject(parent), m_model(new ResultTableModel(this))
{
}

ResultDelegate::~ResultDelegate() = default;

QPlainTextEdit* ResultDelegate::textView() const
{
    return m_textView;
}

void ResultDelegate::setTextView(QPlainTextEdit* textView)
{
    m_textView = textView;
}

QTableView* ResultDelegate::tableView() const
{
    return m_tableView;
}

void ResultDelegate::setTableView(QTableView* tableView)
{
    m_tableView = tableView;
    if (!m_tableView)
        return;
    m_tableView->setModel(m_model);
    // Fitting the columns looks at a bounded number of rows, however long the table.
    m_tableView->horizontalHeader()->setResizeContentsPrecision(kRowsMeasuredForWidth);
}

QComboBox* ResultDelegate::tablesPopUpButton() const
{
    return m_tablesPopUpButton;
}

void ResultDelegate::setTablesPopUpButton(QComboBox* popUp)
{
    m_tablesPopUpButton = popUp;
}

QPushButton* ResultDelegate::execButton() const
{
    return m_execButton;
}

void ResultDelegate::setExecButton(QPushButton* button)
{
    m_execButton = button;
}

QPushButton* ResultDelegate::clearButton() const
{
    return m_clearButton;
}

void ResultDelegate::setClearButton(QPushButton* button)
{
    m_clearButton = button;
}

ResultTableModel* ResultDelegate::model() const
{
    return m_model;
}

void ResultDelegate::changeTableAction()
{
    if (hasSelectedTable())
        setConsoleText(QStringLiteral("SELECT * FROM ") + DB::quoteIdentifierIfNeeded(selectedTable()));
    updateTableView();
}

void ResultDelegate::execAction()
{
    const QString text = consoleText();
    if (isQuery(text)) {
        m_model->setRows(DB::getRecordsBySQL(text, selectedTable()));
        return;
    }
    if (DB::exec(text) == SQLITE_OK)
        changeTableAction();
}

void ResultDelegate::clearAction()
{
    setConsoleText(QString());
}

void ResultDelegate::clearAll()
{
    setConsoleText(QString());
    if (m_tablesPopUpButton)
        m_tablesPopUpButton->clear();
    m_model->removeAllColumns();
}

void ResultDelegate::updateTableView()
{
    if (!hasSelectedTable()) {
        m_model->setTable({}, {});
        return;
    }
    const QString table = selectedTable();
    m_model->setTable(DB::getColumns(table), DB::getRecords(table));
    fitColumnsToContents();
}

void ResultDelegate::fitColumnsToContents()
{
    if (!m_tableView)
        return;
    m_tableView->resizeColumnsToContents();
    QHeaderView* header = m_tableView->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, std::min(header->sectionSize(column), kWidestColumn));
}

bool ResultDelegate::hasSelectedTable() const
{
    return m_tablesPopUpButton && m_tablesPopUpButton->currentIndex() >= 0;
}

QString ResultDelegate::selectedTable() const
{
    return hasSelectedTable() ? m_tablesPopUpButton->currentText() : QString();
}

QString ResultDelegate::consoleText() const
{
    return m_textView ? m_textView->toPlainText() : QString();
}

void ResultDelegate::setConsoleText(const QString& text)
{
    if (m_textView)
        m_textView->setPlainText(text);
}
