#include "views/SqlConsole.h"

#include "TestHome.h"

#include "browser/ConsoleHistory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString longLine(qsizetype length)
{
    return QStringLiteral("SELECT '%1'").arg(QString(length - 9, u'x'));
}

class SqlConsoleTest : public TestHome
{
protected:
    void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        console.paste();
    }

    SqlConsole console;
};

// Only lines longer than the limit fold, each into one character of the document; the text
// read back is the text pasted, whatever surrounds the long lines.
TEST_F(SqlConsoleTest, FoldsEachPastedLineOverTheLimitAndReadsBackWhatWasPasted)
{
    constexpr qsizetype kLimit = SqlConsole::kLongestUnfolded;
    const struct
    {
        const char* name;
        QString text;
        int folds;
    } cases[] = {
        {"at the limit", longLine(kLimit), 0},
        {"one over", longLine(kLimit + 1), 1},
        {"among short lines", QStringLiteral("-- a\n") + longLine(kLimit + 1) + QStringLiteral("\nSELECT 1\n"), 1},
        {"two, one after the other", longLine(kLimit + 5) + u'\n' + longLine(kLimit + 1), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        paste(c.text);
        EXPECT_EQ(SqlConsole::textOf(console), c.text);
        EXPECT_EQ(console.toPlainText().count(QChar::ObjectReplacementCharacter), c.folds);
        if (c.folds > 0)
            EXPECT_LT(console.document()->characterCount(), 100);
        else
            EXPECT_EQ(console.toPlainText(), c.text);
    }
}

// Browsing the history away from a draft with a folded line and back gives the draft whole,
// still folded.
TEST_F(SqlConsoleTest, ADraftWithAFoldedLineComesBackWholeFromTheHistory)
{
    ConsoleHistory history;
    history.remember(QStringLiteral("SELECT 1"));
    history.attach(&console);
    const QString draft = QStringLiteral("-- draft\n") + longLine(SqlConsole::kLongestUnfolded * 2);
    paste(draft);
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));

    QTest::keyClick(&console, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(SqlConsole::textOf(console), QStringLiteral("SELECT 1"));
    QTest::keyClick(&console, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(SqlConsole::textOf(console), draft);
    EXPECT_LT(console.document()->characterCount(), 100);
}

// A plain editor (no folds possible) reads as before: the whole text, or the selection
// with its line breaks as '\n'.
TEST_F(SqlConsoleTest, APlainEditorReadsItsTextOrSelection)
{
    QPlainTextEdit plain;
    plain.setPlainText(QStringLiteral("SELECT 1;\nSELECT 2;"));
    EXPECT_EQ(SqlConsole::textOf(plain), plain.toPlainText());
    QTextCursor cursor(plain.document());
    cursor.setPosition(7);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    EXPECT_EQ(SqlConsole::textOf(plain, cursor), QStringLiteral("1;\nSEL"));
}

}  // namespace

// A long text comes in by parts: the first lines at once, the rest in later turns of the
// event loop. Meanwhile the editor takes no typing and reads back as the whole text, and
// text put in by the program first brings in the rest, so nothing is cut or reordered.
TEST_F(SqlConsoleTest, ALongTextComesInByPartsAndAlwaysReadsWhole)
{
    QString text;
    for (int line = 0; text.size() < 3 * 1024 * 1024; ++line)
        text += QStringLiteral("SELECT %1 FROM t; -- line\n").arg(line);
    text += longLine(SqlConsole::kLongestUnfolded + 1);  // a last line that folds, without a newline
    const struct
    {
        const char* name;
        bool interrupt;  // the program puts text in before the rest is in
    } cases[] = {{"left to come in", false}, {"put in meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SqlConsole editor;
        QSignalSpy loaded(&editor, &SqlConsole::textLoaded);
        editor.loadText(text, 100);
        ASSERT_TRUE(editor.isLoading());
        EXPECT_TRUE(editor.isReadOnly());
        EXPECT_LT(editor.document()->characterCount(), 1000) << "only the first lines at once";
        EXPECT_EQ(SqlConsole::textOf(editor), text);
        QTest::keyClicks(&editor, QStringLiteral("typed"));
        if (c.interrupt) {
            QTextCursor end(editor.document());
            end.movePosition(QTextCursor::End);
            SqlConsole::insertText(editor, end, QStringLiteral("\n-- added"));
            EXPECT_FALSE(editor.isLoading());
            EXPECT_EQ(SqlConsole::textOf(editor), text + QStringLiteral("\n-- added"));
            EXPECT_EQ(loaded.count(), 1);
            editor.undo();  // takes back what was added, and nothing of the loaded text
        } else {
            ASSERT_TRUE(loaded.wait(20000));
            EXPECT_FALSE(editor.document()->isUndoAvailable()) << "loading is no step to undo";
        }
        EXPECT_EQ(SqlConsole::textOf(editor), text);
        EXPECT_FALSE(editor.isReadOnly());
    }
}
