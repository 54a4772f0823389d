/*
 * Tests ConsoleHistory, which keeps the SQL texts run in a console as a JSON array of strings in a
 * file under the test home. It drops blank texts and repeats of the newest, keeps at most
 * kMaxEntries, turns texts longer than kLongestKept into a one-line note, and writes the file on
 * another thread that reports through the saved signal. ConsoleHistoryTest plants or damages that
 * file before a history loads it. ConsoleBrowsingTest attaches a history to a QPlainTextEdit and
 * checks that Ctrl+Up and Ctrl+Down step through the entries and back to the draft being typed.
 */
#include "browser/ConsoleHistory.h"

#include "TestHome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>

namespace {

class ConsoleHistoryTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The storage path must lie inside the test home, so that no test reads or writes a real
        // history.
        ASSERT_TRUE(ConsoleHistory::storagePath().startsWith(homePath() + u'/'));
    }

    // Writes raw bytes where the history keeps its file, creating the folder first, so a test can
    // plant content that ConsoleHistory never wrote. A failed ASSERT returns only from this
    // helper.
    static void storeFile(const QByteArray& content)
    {
        const QString path = ConsoleHistory::storagePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

};

TEST_F(ConsoleHistoryTest, KeepsTheTextsRunAcrossARestart)
{
    // Line breaks, non-ASCII characters, quotes and a literal backslash-n must all come back
    // unchanged from the file.
    const QStringList texts = {
        QStringLiteral("select 1"),
        QStringLiteral("select *\n  from t\n where name = 'two\nlines'\n"),
        QStringLiteral("select 'naïve ✓', \"quoted\", '\\n' -- not a line break"),
    };
    {
        // The scope destroys the history before a new one reads the file back.
        ConsoleHistory history;
        for (const QString& text : texts)
            history.remember(text);
        EXPECT_EQ(history.entries(), texts);
    }
    EXPECT_TRUE(QFile::exists(ConsoleHistory::storagePath()));
    EXPECT_EQ(ConsoleHistory().entries(), texts);
}

TEST_F(ConsoleHistoryTest, SkipsBlankTextsAndRepeatsOfTheNewest)
{
    {
        ConsoleHistory history;
        // The first "a" is kept and its repeat dropped; the empty and whitespace-only texts are
        // dropped; "b" is kept; the next "a" is kept because the newest is then "b"; and its
        // repeat is dropped.
        for (const char* text : {"a", "a", "", " \n\t", "b", "a", "a"})
            history.remember(QString::fromUtf8(text));
        EXPECT_EQ(history.entries(), QStringList({"a", "b", "a"}));
    }
    // Read back once the history is gone: its file is written on a thread of its own.
    EXPECT_EQ(ConsoleHistory().entries(), QStringList({"a", "b", "a"}));
}

// A file with more entries than are kept (written by hand, say) loads its newest ones.
TEST_F(ConsoleHistoryTest, KeepsOnlyTheNewestEntries)
{
    const auto text = [](int i) { return QStringLiteral("select %1").arg(i); };
    QJsonArray stored;
    // Entries 0 to kMaxEntries make one more entry than is kept, so loading drops "select 0" and
    // keeps "select 1" as the oldest.
    for (int i = 0; i <= ConsoleHistory::kMaxEntries; ++i)
        stored.append(text(i));
    storeFile(QJsonDocument(stored).toJson());

    QStringList remembered;
    {
        ConsoleHistory history;
        ASSERT_EQ(history.entries().size(), ConsoleHistory::kMaxEntries);
        EXPECT_EQ(history.entries().constFirst(), text(1));
        history.remember(text(ConsoleHistory::kMaxEntries + 1));
        remembered = history.entries();
    }
    // Remembering one more entry drops "select 1". This is checked both in memory and after
    // reloading the file.
    for (const QStringList& entries : {remembered, ConsoleHistory().entries()}) {
        ASSERT_EQ(entries.size(), ConsoleHistory::kMaxEntries);
        EXPECT_EQ(entries.constFirst(), text(2));
        EXPECT_EQ(entries.constLast(), text(ConsoleHistory::kMaxEntries + 1));
    }
}

TEST_F(ConsoleHistoryTest, ADamagedFileGivesAnEmptyHistoryAndOneLogLine)
{
    struct Case
    {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"not JSON", [] { storeFile("[\"select 1\", \"sel"); }},
        {"not a list", [] { storeFile("{\"entries\": [\"select 1\"]}"); }},
        {"an entry that is not a text", [] { storeFile("[\"select 1\", 2]"); }},
        {"a folder in its place", [] { ASSERT_TRUE(QDir().mkpath(ConsoleHistory::storagePath())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the file and a folder of that name are removed, so each case starts without the
        // previous case's damage.
        QFile::remove(ConsoleHistory::storagePath());
        QDir(ConsoleHistory::storagePath()).removeRecursively();
        c.damage();
        // The capture starts after the damage and before the load, so it counts only the load's
        // log lines.
        const LogCapture log;
        EXPECT_TRUE(ConsoleHistory().entries().isEmpty());
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(ConsoleHistoryTest, AMissingFileGivesAnEmptyHistoryQuietly)
{
    const LogCapture log;
    EXPECT_TRUE(ConsoleHistory().entries().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

// A text longer than the history keeps is kept as a one-line SQL comment that names its
// length and beginning; two different long texts give different notes, a repeat none.
TEST_F(ConsoleHistoryTest, KeepsALongTextAsAShortNote)
{
    // The repeated part is 10 characters, so the text is kLongestKept plus the 21-character first
    // line, just over the limit. The other text differs only near its end, and the repeated
    // longText adds no entry, so three entries remain.
    const QString longText = QStringLiteral("INSERT INTO t VALUES\n") +
                             QStringLiteral("(1, 'a'), ").repeated(ConsoleHistory::kLongestKept / 10);
    const QString otherLongText = QString(longText).replace(longText.size() - 4, 1, u'b');
    const QString longest = QStringLiteral("select 1 --").leftJustified(ConsoleHistory::kLongestKept, u'x');
    ConsoleHistory history;
    for (const QString& text : {longText, longText, otherLongText, longest})
        history.remember(text);
    const QStringList entries = history.entries();
    ASSERT_EQ(entries.size(), 3);
    for (const QString& note : entries.first(2)) {
        EXPECT_TRUE(note.startsWith(QStringLiteral("-- "))) << note.toStdString();
        EXPECT_FALSE(note.contains(u'\n')) << note.toStdString();
        EXPECT_LT(note.size(), 300);
        EXPECT_TRUE(note.contains(QStringLiteral("INSERT INTO t VALUES"))) << note.toStdString();
        // The length appears in the note formatted by QLocale, group separators included.
        EXPECT_TRUE(note.contains(QLocale().toString(qlonglong(longText.size())))) << note.toStdString();
    }
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_EQ(entries[2], longest);  // at the limit it is still kept whole
}

// A history written before long texts were noted loads them as notes, and is saved small.
TEST_F(ConsoleHistoryTest, LoadsALongStoredTextAsANote)
{
    // The quotes and "select " make the text 9 characters longer than kLongestKept.
    const QString longText = QStringLiteral("select '%1'").arg(QString(ConsoleHistory::kLongestKept, u'x'));
    storeFile(QJsonDocument(QJsonArray{QStringLiteral("select 1"), longText}).toJson());
    {
        ConsoleHistory history;
        ASSERT_EQ(history.entries().size(), 2);
        EXPECT_EQ(history.entries()[0], QStringLiteral("select 1"));
        EXPECT_EQ(history.entries()[1], ConsoleHistory::keptForm(longText));
        EXPECT_NE(history.entries()[1], longText);
        history.remember(QStringLiteral("select 2"));
    }
    // The saved file holds the note and not the long text, so it stays under 1000 bytes.
    EXPECT_LT(QFileInfo(ConsoleHistory::storagePath()).size(), 1000);
}

// The file is written on a thread of its own: its failure is reported from there, and the
// history still holds the text for browsing.
TEST_F(ConsoleHistoryTest, WritesTheFileOffTheWindowsThread)
{
    // A folder in the file's place makes every write fail.
    ASSERT_TRUE(QDir().mkpath(ConsoleHistory::storagePath()));  // a folder where the file goes
    // QtMessageHandler is a plain function pointer, so the handler cannot capture anything; it
    // records the thread through a static.
    static std::atomic<QThread*> reportedFrom = nullptr;
    reportedFrom = nullptr;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { reportedFrom = QThread::currentThread(); });
    {
        ConsoleHistory history;
        QSignalSpy saved(&history, &ConsoleHistory::saved);
        history.remember(QStringLiteral("select 1"));
        EXPECT_TRUE(saved.wait());
        EXPECT_EQ(saved.size(), 1);
        // The saved signal carries false when the write failed.
        EXPECT_FALSE(saved.value(0).value(0).toBool());
        EXPECT_EQ(history.entries(), QStringList{QStringLiteral("select 1")});
    }
    // The handler is restored only after the history is destroyed, so a report made while it shuts
    // down is still recorded.
    qInstallMessageHandler(previous);
    EXPECT_NE(reportedFrom.load(), nullptr);
    EXPECT_NE(reportedFrom.load(), QThread::currentThread());
}

// A console with two texts in its history and a draft being typed.
class ConsoleBrowsingTest : public ConsoleHistoryTest
{
protected:
    // Two entries with the multi-line one newest, the console attached, and a two-line draft. The
    // window must be exposed before key clicks reach the console.
    void SetUp() override
    {
        ConsoleHistoryTest::SetUp();
        history.remember(QStringLiteral("select 1"));
        history.remember(QStringLiteral("select *\nfrom t"));
        history.attach(&console);
        console.setPlainText(QStringLiteral("draft\nline"));
        console.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    }

    // Ctrl is the default, since Ctrl with an arrow key is what browses the history.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(&console, key, modifiers);
    }

    ConsoleHistory history;
    QPlainTextEdit console;
};

TEST_F(ConsoleBrowsingTest, WalksThroughTheEntriesAndBackToTheDraft)
{
    // After each step the cursor must be at the end of the text.
    const struct
    {
        Qt::Key key;
        QString expected;
    } steps[] = {
        {Qt::Key_Up, QStringLiteral("select *\nfrom t")},
        {Qt::Key_Up, QStringLiteral("select 1")},
        {Qt::Key_Up, QStringLiteral("select 1")},  // stays at the oldest
        {Qt::Key_Down, QStringLiteral("select *\nfrom t")},
        {Qt::Key_Down, QStringLiteral("draft\nline")},
        {Qt::Key_Down, QStringLiteral("draft\nline")},  // stays at the draft
        {Qt::Key_Up, QStringLiteral("select *\nfrom t")},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        press(steps[i].key);
        EXPECT_EQ(console.toPlainText(), steps[i].expected);
        EXPECT_TRUE(console.textCursor().atEnd());
    }
}

TEST_F(ConsoleBrowsingTest, ArrowsWithoutCtrlMoveTheCursorOnly)
{
    // Plain Up from the end of the second line only moves the cursor to the first line.
    console.moveCursor(QTextCursor::End);
    press(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(console.toPlainText(), QStringLiteral("draft\nline"));
    EXPECT_EQ(console.textCursor().blockNumber(), 0);
}

TEST_F(ConsoleBrowsingTest, TakesTheKeysBeforeAWindowShortcut)
{
    // The window must be active for its shortcuts to fire, otherwise the check that the shortcut
    // stays untriggered would prove nothing.
    console.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&console));
    QAction action;
    action.setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Up));
    console.addAction(&action);
    bool triggered = false;
    QObject::connect(&action, &QAction::triggered, &console, [&triggered] { triggered = true; });

    press(Qt::Key_Up);
    EXPECT_EQ(console.toPlainText(), QStringLiteral("select *\nfrom t"));
    EXPECT_FALSE(triggered);
}

TEST_F(ConsoleBrowsingTest, OneUndoTakesBackARecalledText)
{
    // Each recall is one undo step: two recalls take two undos to get back to the draft.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    console.undo();
    EXPECT_EQ(console.toPlainText(), QStringLiteral("select *\nfrom t"));
    console.undo();
    EXPECT_EQ(console.toPlainText(), QStringLiteral("draft\nline"));
}

TEST_F(ConsoleBrowsingTest, StartsFromTheNewestAgainOnceATextIsRun)
{
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    // Running a text starts browsing again from the newest entry, and the draft recalled by Down
    // is whatever the console held when browsing began.
    console.setPlainText(QStringLiteral("select 2"));
    history.remember(console.toPlainText());
    console.setPlainText(QStringLiteral("next draft"));

    press(Qt::Key_Up);
    EXPECT_EQ(console.toPlainText(), QStringLiteral("select 2"));
    press(Qt::Key_Down);
    EXPECT_EQ(console.toPlainText(), QStringLiteral("next draft"));
}

}  // namespace
