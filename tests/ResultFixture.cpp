/*
 * Gives the delegate the fixture's widgets and drives its actions, each followed by a wait that
 * processes events until the work is done, for at most twenty seconds.
 */
#include "ResultFixture.h"

#include "ResultRows.h"

#include "browser/NewRowModel.h"
#include "browser/RowEditController.h"
#include "browser/TableEditor.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 20000;

}  // namespace

ResultFixture::ResultFixture()
{
    // The delegate keeps these widgets and the prompter; they are fields declared before it, so
    // they are destroyed after it.
    delegate.setTextView(&console);
    delegate.setTablesPopUpButton(&popUp);
    delegate.setMessageLabel(&message);
    delegate.setRowCountLabel(&rowCount);
    delegate.setStopButton(&stopButton);
    delegate.setPrompter(&prompter);
}

void ResultFixture::openFile(const QString& path)
{
    delegate.openFile(path);
    ASSERT_TRUE(waitUntilIdle(delegate)) << qPrintable(path);
}

void ResultFixture::select(const QString& name)
{
    ASSERT_TRUE(showTable(delegate, popUp, name)) << qPrintable(name);
}

void ResultFixture::execute(const QString& text)
{
    console.setPlainText(text);
    delegate.execAction();
    ASSERT_TRUE(waitUntilIdle(delegate)) << qPrintable(text);
}

bool ResultFixture::countDone()
{
    return QTest::qWaitFor([&] { return !delegate.isCounting(); }, kTimeoutMs);
}

bool ResultFixture::openNewRow()
{
    delegate.insertRowAction();
    return QTest::qWaitFor([&] { return delegate.rowEditor()->newRow()->isOpen(); }, kTimeoutMs);
}

bool ResultFixture::settled()
{
    // All three must hold at once, so a count started by a statement that has just finished keeps
    // it waiting.
    return QTest::qWaitFor(
        [&] { return !delegate.editor()->isBusy() && !delegate.isCounting() && !delegate.isRunning(); }, kTimeoutMs);
}
