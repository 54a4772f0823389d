#include "browser/SchemaViewController.h"

#include "browser/ResultTableModel.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "views/SqlHighlighter.h"

#include <QPlainTextEdit>

SchemaViewController::SchemaViewController(SqlWorkerHost* worker, const ResultTableModel* rows, QObject* parent)
    : QObject(parent), m_worker(worker), m_rows(rows)
{
    connect(m_worker->events(), &WorkerEvents::schemaRead, this, &SchemaViewController::onSchemaRead);
}

SchemaViewController::~SchemaViewController() = default;

QPlainTextEdit* SchemaViewController::textView() const
{
    return m_textView;
}

void SchemaViewController::setTextView(QPlainTextEdit* textView)
{
    m_textView = textView;
    if (!m_textView)
        return;
    m_textView->setReadOnly(true);
    (new SqlHighlighter(m_textView->document()))->followPaletteOf(m_textView);  // owned by the document
}

void SchemaViewController::showSchemaOf(ReadTicket ticket, const QString& table)
{
    m_worker->readSchema(ticket, table);
}

void SchemaViewController::clear()
{
    if (m_textView)
        m_textView->clear();
}

void SchemaViewController::onSchemaRead(ReadTicket ticket, const QStringList& statements)
{
    // The schema of the table whose rows are shown or on their way, and of no other.
    if (m_textView && ticket == m_rows->ticket())
        m_textView->setPlainText(statements.join(QStringLiteral("\n\n")));
}
