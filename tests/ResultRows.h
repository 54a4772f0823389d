#pragma once

#include <QList>
#include <QStringList>

class ResultDelegate;
class ResultTableModel;

// Waits (processing events) until the delegate has no statement or first rows on their way.
bool waitUntilIdle(const ResultDelegate& delegate);

// Every cell of every row of the model as it shows, reading the pages as needed: the window
// is moved along the whole list and each row waits until its page is here.
QList<QStringList> allCells(ResultTableModel& model);
