#pragma once

#include "db/RequestId.h"

#include <QObject>
#include <QPointer>

class QPlainTextEdit;
class ResultTableModel;
class SqlWorkerHost;

// The Schema tab: the statements that made the table or view shown, its indexes and its
// triggers, read on the worker for the read that shows its rows.
class SchemaViewController final : public QObject
{
    Q_OBJECT

public:
    SchemaViewController(SqlWorkerHost* worker, const ResultTableModel* rows, QObject* parent = nullptr);
    ~SchemaViewController() override;

    QPlainTextEdit* textView() const;
    void setTextView(QPlainTextEdit* textView);

    // Reads the schema of the table whose rows the read with this ticket shows.
    void showSchemaOf(ReadTicket ticket, const QString& table);
    void clear();

private:
    void onSchemaRead(ReadTicket ticket, const QStringList& statements);

    SqlWorkerHost* m_worker;
    const ResultTableModel* m_rows;
    QPointer<QPlainTextEdit> m_textView;
};
