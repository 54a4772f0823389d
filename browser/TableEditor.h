#pragma once

#include "db/RequestId.h"

#include "db/RowChange.h"
#include "db/RunOutcome.h"

#include <QList>
#include <QObject>

class SqlWorkerHost;

// Changes rows of the tables of the open file on the SQL worker, one change at a time in
// the order asked, and keeps what takes each change back so that the changes of this
// session can be undone one by one, the latest first.
class TableEditor final : public QObject
{
    Q_OBJECT

public:
    // What a change was: the outcome says how it went.
    enum class Action { SetValue, SetNull, InsertRow, DeleteRows, Undo, Paste };

    explicit TableEditor(SqlWorkerHost* worker, QObject* parent = nullptr);
    ~TableEditor() override;

    void setValue(const QString& table, const QVariantList& key, const QString& column, const QVariant& value);
    // Sets the cells (the row of each key, in the column at the same place) to NULL: one
    // change, whole or not at all, taken back by one Undo.
    void setNull(const QString& table, const QList<QVariantList>& keys, const QStringList& columns);
    // A row whose columns get these values, and the others the table's defaults.
    void insertRow(const QString& table, const QStringList& columns = {}, const QVariantList& values = {});
    // The cell becomes the bytes of the file, read on the worker, as a BLOB.
    void setValueFromFile(const QString& table, const QVariantList& key, const QString& column, const QString& path);
    void deleteRows(const QString& table, const QList<QVariantList>& keys);
    // A new row of a paste: these columns get these values, the others the table's defaults.
    struct NewRow
    {
        QStringList columns;
        QVariantList values;
    };
    // Each cell (the row of each key, in the column at the same place) gets the value at the
    // same place, then the rows are added: one change, whole or not at all, taken back by one Undo.
    void paste(const QString& table, const QList<QVariantList>& keys, const QStringList& columns, const QVariantList& values,
               const QList<NewRow>& rows);
    bool canUndo() const;
    // Takes the latest change back; one that cannot be taken back stays to be tried again.
    void undo();
    // The file is let go: its changes can no longer be undone.
    void forgetChanges();
    // After a console run: a rollback that took back changes made here, or a statement that
    // wrote to a table changed here, leaves nothing that can be undone safely. Returns
    // whether there were changes to forget.
    bool forgetChangesAfter(const RunOutcome& outcome);
    bool isBusy() const;

signals:
    // A change has been made or has failed; `table` is the table it was made to.
    void changeEnded(TableEditor::Action action, const QString& table, const ChangeOutcome& outcome);

private:
    struct Pending
    {
        ExecutionId id;
        Action action = Action::SetValue;
        RowChange change;
    };

    void send(Action action, const RowChange& change);
    void onChangeApplied(ExecutionId id, const ChangeOutcome& outcome);
    void keep(const RowChange& undo);

    SqlWorkerHost* m_worker;
    QList<Pending> m_pending;  // in the order sent
    QList<RowChange> m_undoStack;  // the latest last
};
