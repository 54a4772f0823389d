#pragma once

#include "ScriptedPrompter.h"

#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "views/LongTableView.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

// The result part of the main window, for a test fixture to take beside TestHome or
// MappingTest: a ResultDelegate given a console, the tables pop-up, the message line, the
// row count, the stop button and a prompter as the window gives them, with its model under
// QAbstractItemModelTester for every test. The result table is given by the fixtures that
// show rows (`delegate.setTableView(&view)`): some behaviours differ without one.
class ResultFixture
{
protected:
    ResultFixture();

    // Opens the file and waits until its tables are listed and the first one is shown.
    void openFile(const QString& path);
    // Lists the tables and views of the process-wide connection in the pop-up, picks the one
    // named and waits until its rows are shown.
    void select(const QString& name);
    // Runs the text in the console and waits until it has run.
    void execute(const QString& text);
    // Until the rows shown are counted.
    bool countDone();
    // Until no change, statement, read or count is on its way.
    bool settled();
    // Insert Row, and until the line of the new row is open.
    bool openNewRow();

    QPlainTextEdit console;
    QComboBox popUp;
    QLabel message;
    QLabel rowCount;
    QPushButton stopButton;
    ScriptedPrompter prompter;
    ResultDelegate delegate;
    QAbstractItemModelTester tester{delegate.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    LongTableView view;  // after the delegate: a view goes before the model it shows
};
