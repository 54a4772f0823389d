/*
 * Test helpers that drive a result delegate and read its model back, each waiting with events
 * processed for at most twenty seconds.
 */
#include "ResultRows.h"

#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"

#include <QComboBox>

#include <QTest>

namespace {

constexpr int kTimeoutMs = 20000;

}  // namespace

bool waitUntilIdle(const ResultDelegate& delegate)
{
    return QTest::qWaitFor([&] { return !delegate.isRunning(); }, kTimeoutMs);
}

QList<QStringList> allCells(ResultTableModel& model)
{
    QList<QStringList> rows;
    for (qint64 row = 0; row < model.totalRows(); ++row) {
        // A row outside the window of rows the model holds maps to a negative model row; moving
        // the window start to it brings it in.
        if (model.modelRow(row) < 0)
            model.setWindowStart(row);
        const int modelRow = model.modelRow(row);
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(modelRow, column);
            model.data(index);  // asks for the page
            // A cell of a page not yet read is pending; on a timeout the rows read so far are
            // returned.
            if (!QTest::qWaitFor([&] { return !index.data(ResultTableModel::PendingRole).toBool(); }, kTimeoutMs))
                return rows;
            cells.append(index.data().toString());
        }
        rows.append(cells);
    }
    return rows;
}

bool showTable(ResultDelegate& delegate, QComboBox& popUp, const QString& name)
{
    popUp.clear();
    popUp.addItems(DB::getTables() + DB::getViews());
    popUp.setCurrentText(name);
    // setCurrentText leaves the current item as it was when no item has that text, so a mismatch
    // means the name is not listed.
    if (popUp.currentText() != name)
        return false;
    delegate.changeTableAction();
    return waitUntilIdle(delegate);
}

QStringList itemsOf(const QComboBox& popUp)
{
    QStringList items;
    for (int item = 0; item < popUp.count(); ++item)
        items.append(popUp.itemText(item));
    return items;
}
