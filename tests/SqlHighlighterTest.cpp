#include "views/SqlHighlighter.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>

namespace {

using Kind = SqlHighlighter::Kind;

// Highlights the document of a console (a bare document without a layout would not report
// its changes) and reads the highlighting back as one letter per character: k keyword,
// s string, i quoted identifier, n number, c comment, a space for plain text and ? for a
// format of no kind, with the lines joined by '\n'.
class SqlHighlighterTest : public testing::Test
{
protected:
    std::string highlighted(const QString& text)
    {
        console.setPlainText(text);
        return markers();
    }

    std::string markers() const
    {
        QStringList lines;
        for (QTextBlock block = document().begin(); block.isValid(); block = block.next()) {
            QString line(block.length() - 1, u' ');
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                line.replace(range.start, range.length, QString(range.length, markerOf(range.format)));
            lines.append(line);
        }
        return lines.join(u'\n').toStdString();
    }

    QChar markerOf(const QTextCharFormat& format) const
    {
        static constexpr std::pair<Kind, char16_t> kMarkers[] = {
            {Kind::Keyword, u'k'}, {Kind::String, u's'}, {Kind::Identifier, u'i'},
            {Kind::Number, u'n'},  {Kind::Comment, u'c'},
        };
        for (const auto& [kind, marker] : kMarkers) {
            if (highlighter.format(kind) == format)
                return marker;
        }
        return u'?';
    }

    QTextDocument& document() const { return *console.document(); }

    QPlainTextEdit console;
    SqlHighlighter highlighter{console.document()};
};

TEST_F(SqlHighlighterTest, MarksEachKindOfToken)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"keywords in any case",
         "SELECT a FROM t where x SeLeCt",
         "kkkkkk   kkkk   kkkkk   kkkkkk"},
        {"keywords within longer names stay plain",
         "selection fromage select_1 x_select",
         "                                   "},
        {"strings hide keywords and end at an undoubled quote",
         "'select' 'it''s from' '' where",
         "ssssssss ssssssssssss ss kkkkk"},
        {"comment markers inside strings belong to the string",
         "'--', '/*' select",
         "ssss  ssss kkkkkk"},
        {"quoted identifiers hide keywords",
         "\"select\" [from] `where` \"a\"\"b\" x",
         "iiiiiiii iiiiii iiiiiii iiiiii  "},
        {"numbers",
         "1 25 2.5 .5 1. 1e10 3.0E-2 0x1F",
         "n nn nnn nn nn nnnn nnnnnn nnnn"},
        {"digits within names and malformed numbers stay plain",
         "t1 12abc 0xg",
         "            "},
        {"minus signs and slashes are not comments",
         "5-3 / 2 - -1",
         "n n   n    n"},
        {"parameters named like keywords stay plain",
         "where :from and @select",
         "kkkkk       kkk        "},
        {"a line comment ends with its line",
         "select 1 -- from where\nfrom",
         "kkkkkk n ccccccccccccc\nkkkk"},
        {"a block comment spans lines",
         "select /* from\nwhere\n*/ from",
         "kkkkkk ccccccc\nccccc\ncc kkkk"},
        {"a string spans lines",
         "'a\nselect' from",
         "ss\nsssssss kkkk"},
        {"an unclosed identifier runs to the end",
         "[from\nselect",
         "iiiii\niiiiii"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(highlighted(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(SqlHighlighterTest, MarksEveryKeywordThatSQLiteKnows)
{
    for (int i = 0; i < sqlite3_keyword_count(); ++i) {
        const char* name = nullptr;
        int length = 0;
        ASSERT_EQ(sqlite3_keyword_name(i, &name, &length), SQLITE_OK);
        const QString keyword = QString::fromUtf8(name, length).toLower();
        SCOPED_TRACE(keyword.toStdString());
        EXPECT_EQ(highlighted(keyword), std::string(keyword.size(), 'k'));
    }
}

// Opening or closing a block comment changes how the lines after it read.
TEST_F(SqlHighlighterTest, FollowsEditsToTheLinesAfterAChange)
{
    EXPECT_EQ(highlighted(QStringLiteral("/* note\nselect 1")), "ccccccc\ncccccccc");

    QTextCursor cursor(document().firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" */"));
    EXPECT_EQ(markers(), "cccccccccc\nkkkkkk n");

    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral("'a"));
    EXPECT_EQ(markers(), "ss\nssssssss");
}

// A dark palette chosen while the console shows text: the marks stay, in lighter colours
// that stand out from the dark base.
TEST_F(SqlHighlighterTest, FollowsTheConsolesPaletteToDarkAndBack)
{
    highlighter.followPaletteOf(&console);
    EXPECT_EQ(highlighted(QStringLiteral("select 'a'")), "kkkkkk sss");
    const QColor onLight = highlighter.format(Kind::Keyword).foreground().color();

    QPalette dark = console.palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x22, 0x26));
    dark.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    dark.setColor(QPalette::Window, QColor(0x2A, 0x2C, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    console.setPalette(dark);
    const QColor onDark = highlighter.format(Kind::Keyword).foreground().color();
    EXPECT_GT(onDark.lightnessF(), onLight.lightnessF());
    EXPECT_GT(onDark.lightnessF(), 0.5);
    EXPECT_EQ(markers(), "kkkkkk sss");

    console.setPalette(QPalette());
    EXPECT_EQ(highlighter.format(Kind::Keyword).foreground().color(), onLight);
}

bool hasNoFormats(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.layout()->formats().isEmpty())
            return false;
    }
    return true;
}

// A line too long to highlight, however it comes (set whole, pasted after other lines, typed
// past the limit), pauses the highlighter: the whole text shows plain and the long line is
// never coloured. Once no such line is left the colours come back.
TEST_F(SqlHighlighterTest, PausesWhileALineIsTooLongToHighlight)
{
    constexpr qsizetype kLimit = SqlHighlighter::kLongestHighlightedLine;
    const QString longLine = QStringLiteral("select 1, ").repeated(kLimit / 10 + 1);
    const QString fullLine = QStringLiteral("select 1, ").repeated(kLimit / 10).left(kLimit - 1);
    const struct
    {
        const char* name;
        std::function<void(QTextCursor&)> lengthen;
    } cases[] = {
        {"set whole", [&](QTextCursor&) { console.setPlainText(QStringLiteral("select 1\n") + longLine); }},
        {"pasted", [&](QTextCursor& cursor) { cursor.insertText(longLine); }},
        {"typed past the limit",
         [&](QTextCursor& cursor) {
             cursor.insertText(fullLine);
             ASSERT_FALSE(highlighter.isPaused());
             cursor.insertText(QStringLiteral("x"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(highlighted(QStringLiteral("select 1\n")), "kkkkkk n\n");
        QTextCursor cursor(&document());
        cursor.movePosition(QTextCursor::End);
        c.lengthen(cursor);
        EXPECT_TRUE(highlighter.isPaused());
        EXPECT_TRUE(hasNoFormats(document()));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" select"));
        EXPECT_TRUE(hasNoFormats(document()));

        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        EXPECT_FALSE(highlighter.isPaused());
        EXPECT_TRUE(QTest::qWaitFor([&] { return markers() == "kkkkkk n\n"; })) << markers();
    }
}

// A script of short lines past the size limit is shown plain: its colours would take many
// times the memory of its text. They come back once it is short enough again.
TEST_F(SqlHighlighterTest, PausesWhileTheTextIsTooLongToHighlight)
{
    const QString line = QStringLiteral("select 1;\n");
    const QString script = line.repeated(SqlHighlighter::kLongestHighlightedText / line.size() + 1);
    ASSERT_EQ(highlighted(line), "kkkkkk n \n");
    QTextCursor cursor(&document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(script);
    EXPECT_TRUE(highlighter.isPaused());
    EXPECT_TRUE(hasNoFormats(document()));

    cursor.setPosition(line.size());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_FALSE(highlighter.isPaused());
    EXPECT_TRUE(QTest::qWaitFor([&] { return markers() == "kkkkkk n \n"; })) << markers();
}

}  // namespace
