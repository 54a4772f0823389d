/*
 * Checks the main window's layout against small screens, and checks that the value panel's shown
 * or hidden state survives a restart. Each test builds a fresh MainInterface through start(),
 * driven by a ScriptedPrompter, and reads widgets from its generated form. Calling start() again
 * destroys the current interface and launches a new one, which is how a restart is simulated
 * inside one test.
 */
#include "ResultRows.h"
#include "TestHome.h"

#include "ScriptedPrompter.h"
#include "app/MainInterface.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>

namespace {

// A 1400×900 screen at scale 2, less a desktop panel and the window's frame: what the window
// must fit at its least.
const QSize kSmallScreen(680, 420);

}  // namespace

// Owns the interface under test. The prompter is declared before the interface, so it is
// constructed first and destroyed last, and it outlives the interface it was handed to.
class MainWindowLayoutTest : public TestHome
{
protected:
    void TearDown() override
    {
        // Destroys the interface before the base tear-down, so the window is gone before
        // TestHome::TearDown runs.
        interface.reset();
        TestHome::TearDown();
    }

    void start()
    {
        // Resetting first destroys the old interface before the new one is built. Without it,
        // make_unique would construct the new interface while the old one still exists, and the
        // two would briefly coexist.
        interface.reset();
        interface = std::make_unique<MainInterface>(prompter);
        interface->launch();
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    // This is the dock's own toggle action. The test expects the View menu to hold this very
    // action, so its checked state and the dock's visibility move together.
    QAction* valuePanelAction() const { return form().valueDock->toggleViewAction(); }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(MainWindowLayoutTest, TheFirstWindowFitsTheAvailableScreen)
{
    start();
    const QRect available = interface->mainWindow()->screen()->availableGeometry();
    // The test only means something when the available area is narrower than 1100 or shorter than
    // 700; on a larger screen this assertion stops it.
    ASSERT_TRUE(available.width() < 1100 || available.height() < 700) << "the screen is smaller than the form";
    EXPECT_TRUE(available.contains(interface->mainWindow()->geometry()))
        << "window " << interface->mainWindow()->width() << "x" << interface->mainWindow()->height();
}

TEST_F(MainWindowLayoutTest, TheMinimumSizeFitsASmallScreenWithALongTableName)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("long.sqlite3")),
                                      QStringLiteral("CREATE TABLE a_table_whose_name_goes_on_and_on_far_longer_than_anyone_would_type(x)"));
    start();
    interface->openFiles({path});
    // Opening the file runs asynchronously, so the test waits for it before the table list can be
    // counted.
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    // Confirms the long name is really in the pop-up, so that it weighs on the minimum size below.
    ASSERT_EQ(form().tablesPopUpButton->count(), 1);

    // The minimum must fit kSmallScreen in both width and height, even with the long table name
    // listed.
    const QSize minimum = interface->mainWindow()->minimumSizeHint();
    EXPECT_LE(minimum.width(), kSmallScreen.width());
    EXPECT_LE(minimum.height(), kSmallScreen.height());
}

TEST_F(MainWindowLayoutTest, TheValuePanelCanBeHiddenAndStaysAsLeftAtTheNextStart)
{
    start();
    ASSERT_TRUE(form().valueDock->isVisible());
    const auto* viewMenu = interface->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("menuView"));
    ASSERT_NE(viewMenu, nullptr);
    EXPECT_TRUE(viewMenu->actions().contains(valuePanelAction()));

    // The panel is hidden through the action and then through the dock's close button, with a
    // restart after each. Finally it is shown and restarted, to confirm that a visible panel is
    // remembered too.
    valuePanelAction()->trigger();
    EXPECT_FALSE(form().valueDock->isVisible());
    start();
    EXPECT_FALSE(form().valueDock->isVisible());
    EXPECT_FALSE(valuePanelAction()->isChecked());

    valuePanelAction()->trigger();
    EXPECT_TRUE(form().valueDock->isVisible());
    form().valueDock->close();  // its own close button
    EXPECT_FALSE(valuePanelAction()->isChecked());
    start();
    EXPECT_FALSE(form().valueDock->isVisible());

    valuePanelAction()->trigger();
    start();
    EXPECT_TRUE(form().valueDock->isVisible());
    EXPECT_TRUE(valuePanelAction()->isChecked());
}
