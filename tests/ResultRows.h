#pragma once

#include <QList>
#include <QStringList>

class QComboBox;
class QString;
class ResultDelegate;
class ResultTableModel;

// Waits (processing events) until the delegate has no statement or first rows on their way.
bool waitUntilIdle(const ResultDelegate& delegate);

// Every cell of every row of the model as it shows, reading the pages as needed: the window
// is moved along the whole list and each row waits until its page is here.
QList<QStringList> allCells(ResultTableModel& model);

// Lists the tables and views of the process-wide connection in the pop-up, picks the one
// named and shows it, as choosing it in the window does; waits until its rows are shown.
// False when no table or view has that name (the pop-up would show another one).
bool showTable(ResultDelegate& delegate, QComboBox& popUp, const QString& name);

// The texts of the pop-up's items, in order (a separator's is empty).
QStringList itemsOf(const QComboBox& popUp);
