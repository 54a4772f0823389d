/*
 * Tests MiscTool::shakeWindow and MiscTool::flashScreen against a real, shown, active window. The
 * fixture makes a dark window, waits for it to become active and records its frame. Helpers find
 * the shake (a direct child QVariantAnimation named "frame") and the flash (a direct child widget
 * named "flash"), and read the centre pixel from a grab. The tests sample the shake as it runs and
 * also set its time while paused. They check that a new shake replaces a running one, that each
 * call adds one flash, that a null window still flashes, and that the overlay goes away.
 */
#include "util/MiscTool.h"

#include <QApplication>
#include <QChildEvent>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

// Counts the widgets given the watched widget as parent.
class ChildWidgetCounter : public QObject
{
public:
    explicit ChildWidgetCounter(QWidget* watched) { watched->installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // ChildAdded fires for every child object, so only widgets are counted; the shake's
        // QVariantAnimation child is left out.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ++count;
        // Returning false lets every event go on to the window as usual.
        return false;
    }
};

// An active window 500 px wide at (100, 120), so that a shake swings 10 px to either side,
// dark all over so that a white flash shows.
class WindowFeedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, Qt::darkBlue);
        palette.setColor(QPalette::Base, Qt::darkBlue);
        // Both Window and Base are dark, so the line edit added later is dark too, and a white
        // overlay can be told from it.
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
        m_window->setGeometry(100, 120, 500, 300);
        m_window->show();
        m_window->activateWindow();
        // Some tests need an active window, since the last test shows that flashScreen does
        // nothing without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        // The frame is recorded after showing, so it includes any decoration that later frames are
        // compared with.
        m_origin = m_window->frameGeometry();
    }

    QWidget* window() const { return m_window.get(); }
    const QRect& origin() const { return m_origin; }

    QVariantAnimation* shake() const
    {
        return m_window->findChild<QVariantAnimation*>(QStringLiteral("frame"), Qt::FindDirectChildrenOnly);
    }

    QWidget* flash() const
    {
        return m_window->findChild<QWidget*>(QStringLiteral("flash"), Qt::FindDirectChildrenOnly);
    }

    static void waitUntilFinished(QVariantAnimation* animation)
    {
        QSignalSpy finished(animation, &QAbstractAnimation::finished);
        // QSignalSpy::wait gives up after five seconds by default, and the assertion then fails.
        ASSERT_TRUE(finished.wait());
    }

    QColor centreColour() const
    {
        // grab renders the window together with its children, so the overlay shows in the pixel.
        return m_window->grab().toImage().pixelColor(m_window->rect().center());
    }

private:
    std::unique_ptr<QWidget> m_window;
    QRect m_origin;
};

}  // namespace

// Readable failure messages; in the global namespace, where gtest looks for it.
static void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

TEST_F(WindowFeedback, ShakeSwingsOnlySidewaysAndEndsWhereItBegan)
{
    MiscTool::shakeWindow(window());
    QVariantAnimation* animation = shake();
    ASSERT_NE(animation, nullptr);
    std::vector<QRect> frames;
    // The lambda records the frame at each animation step. The window is the context object, so
    // the connection ends when the window does.
    QObject::connect(animation, &QVariantAnimation::valueChanged, window(),
                     [&] { frames.push_back(window()->frameGeometry()); });
    waitUntilFinished(animation);

    EXPECT_EQ(window()->frameGeometry(), origin());
    ASSERT_FALSE(frames.empty());
    const int swing = 10;
    for (const QRect& frame : frames) {
        SCOPED_TRACE(frame.x());
        EXPECT_EQ(frame.y(), origin().y());
        EXPECT_EQ(frame.size(), origin().size());
        EXPECT_GE(frame.x(), origin().x() - swing);
        EXPECT_LE(frame.x(), origin().x() + swing);
    }
    // Where the samples land depends on the timer; the path itself is checked step by step below.
}

TEST_F(WindowFeedback, ShakeMovesLinearlyLeftToRightInEveryRepetition)
{
    MiscTool::shakeWindow(window());
    QVariantAnimation* animation = shake();
    ASSERT_NE(animation, nullptr);
    // Pausing lets setCurrentTime alone set the position, so the offsets do not depend on the
    // timer.
    animation->pause();

    struct Case
    {
        int milliseconds;
        int offset;  // of x from where the window began
    };
    // Each sweep lasts 100 ms and moves linearly from −10 to +10, four times over. For example,
    // 375 ms is 75 ms into the fourth sweep: −10 + 20·0.75 = 5. At 99 ms the position is 9.8,
    // which gives 10.
    const Case cases[] = {
        {10, -8},  {25, -5},  {50, 0},   {75, 5},   {99, 10},  // the first shake
        {100, -10}, {150, 0}, {250, 0}, {375, 5}, {399, 10},  // each one starts again at the left
        {400, 0},                                              // back where it began
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        animation->setCurrentTime(c.milliseconds);
        EXPECT_EQ(window()->frameGeometry().x() - origin().x(), c.offset);
    }
    // Setting the time to the full 400 ms ends the animation even though it is paused.
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
}

TEST_F(WindowFeedback, NewShakeReplacesOneUnderWayAndStillEndsWhereTheFirstBegan)
{
    MiscTool::shakeWindow(window());
    QPointer<QVariantAnimation> first = shake();
    ASSERT_FALSE(first.isNull());
    first->pause();
    // 30 ms into a sweep is −10 + 20·0.3 = −4.
    first->setCurrentTime(30);  // the window stands 4 px left of where it began
    ASSERT_NE(window()->x(), origin().x());

    MiscTool::shakeWindow(window());

    // The QPointer turns null because the first animation is deleted by the second call.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window()->findChildren<QVariantAnimation*>(QStringLiteral("frame")).size(), 1);
    QVariantAnimation* second = shake();
    ASSERT_NE(second, nullptr);
    waitUntilFinished(second);
    // The second shake starts from −4 but still ends on the recorded origin.
    EXPECT_EQ(window()->frameGeometry(), origin());
}

TEST_F(WindowFeedback, ShakeFlashesOncePerCallNotPerRepetition)
{
    ChildWidgetCounter widgetsAdded(window());
    MiscTool::shakeWindow(window());
    // The flash widget is added during the call itself, before any animation time passes.
    EXPECT_EQ(widgetsAdded.count, 1);  // at once, without waiting for the shake
    EXPECT_NE(flash(), nullptr);

    waitUntilFinished(shake());
    // No further widget appears over the four sweeps, so the flash comes once per call.
    EXPECT_EQ(widgetsAdded.count, 1);
}

TEST_F(WindowFeedback, NullWindowMovesNothingButStillFlashes)
{
    // With a null window no animation is made, but the active fixture window still gets the flash.
    MiscTool::shakeWindow(nullptr);

    EXPECT_EQ(shake(), nullptr);
    EXPECT_EQ(window()->frameGeometry(), origin());
    EXPECT_NE(flash(), nullptr);
}

TEST_F(WindowFeedback, FlashWhitensActiveWindowWithoutTakingInputThenGoes)
{
    // A focused line edit fills the window, so the test can check that the overlay covers children
    // without taking focus.
    auto* edit = new QLineEdit(window());
    edit->setGeometry(window()->rect());
    edit->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    const QColor before = centreColour();
    ASSERT_NE(before, QColor(Qt::white));

    MiscTool::flashScreen();

    QPointer<QWidget> overlay = flash();
    ASSERT_FALSE(overlay.isNull());
    // The overlay covers the whole client area of the active window.
    EXPECT_EQ(overlay->geometry(), window()->rect());
    EXPECT_EQ(centreColour(), QColor(Qt::white));  // over the line edit too
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(QApplication::focusWidget(), edit);

    QSignalSpy destroyed(overlay.data(), &QObject::destroyed);
    // The overlay deletes itself; the spy waits for that and fails after five seconds.
    ASSERT_TRUE(destroyed.wait());
    EXPECT_TRUE(overlay.isNull());
    EXPECT_EQ(centreColour(), before);
}

TEST(WindowFeedbackWithoutActiveWindow, FlashDoesNothing)
{
    // A widget that is never shown means no window is active.
    QWidget hidden;
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    MiscTool::flashScreen();

    EXPECT_TRUE(hidden.findChildren<QWidget*>().isEmpty());
}
