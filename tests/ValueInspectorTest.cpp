/*
 * Tests ValueInspector, the panel that shows one result cell in full. The formatting helpers (hex
 * dump, pretty JSON, blob kind read from the leading bytes) are checked directly. The fixture
 * fills table v with five values: a JSON text, a long text, a PNG blob, a 10,000-byte blob and
 * NULL. It views them through the ResultFixture delegate and wires the inspector to real widgets.
 * Most tests call show(row), which waits until no read is pending, then check the stacked page,
 * the text, the page label, paging, wrapping, copying and when reads happen.
 */
#include "browser/ValueInspector.h"

#include "ResultFixture.h"
#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "util/Localizer.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <sqlite3.h>

TEST(ValueInspectorFormatTest, HexDumpsAndJson)
{
    // The offset is printed as eight hex digits. The three bytes are padded to where sixteen would
    // end, and the text column shows 0x01 as a dot.
    EXPECT_EQ(ValueInspector::hexDump(QByteArrayView("AB\x01", 3), 0x10),
              QStringLiteral("00000010  41 42 01                                         AB.\n"));
    // 17 bytes make one full line of 16 and a line of 1, and each line ends in a newline.
    EXPECT_EQ(ValueInspector::hexDump(QByteArray(17, 'z'), 0).count(QLatin1Char('\n')), 2) << "sixteen bytes a line";
    EXPECT_EQ(ValueInspector::prettyJson(R"({"a":[1,2]})"), QStringLiteral("{\n    \"a\": [\n        1,\n        2\n    ]\n}"));
    EXPECT_FALSE(ValueInspector::prettyJson("not json"));
    // A top-level scalar is valid JSON for many parsers but is still refused here.
    EXPECT_FALSE(ValueInspector::prettyJson("42")) << "a number is no document";
}

TEST(ValueInspectorFormatTest, ABlobIsToldByItsFirstBytes)
{
    const struct
    {
        QByteArray bytes;
        const char* kind;
    } cases[] = {
        {QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), "PNG"},
        {QByteArray("\xff\xd8\xff\xe0", 4), "JPEG"},
        {"GIF89a", "GIF"},
        {"%PDF-1.7", "PDF"},
        {QByteArray("PK\x03\x04\0", 5), "ZIP"},
        {QByteArray("\x1f\x8b\x08", 3), "gzip"},
        {"SQLite format 3", "SQLite"},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "WebP"},
        {QByteArray("RIFF\x10\0\0\0WAVE", 12), ""},
        {QByteArray("\0\xff", 2), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(ValueInspector::blobKind(c.bytes), QString::fromLatin1(c.kind));
    }
    // With a kind, the ValueBlobKind text takes the size in the current locale and the kind.
    // Without one, ValueBlobSize takes only the size.
    EXPECT_EQ(ValueInspector::blobDescription(QByteArray("%PDF-", 5)), Localizer::text("ValueBlobKind").arg(QLocale().toString(5), "PDF"));
    EXPECT_EQ(ValueInspector::blobDescription(QByteArray(3, '\0')), Localizer::text("ValueBlobSize").arg(QLocale().toString(3)));
}

class ValueInspectorTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        // A 4×3 picture encoded as PNG into memory gives row 2 real image bytes.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        run(QStringLiteral("CREATE TABLE v(x)"));
        // One prepared INSERT is reused for every value: bind, step, then reset.
        const SqliteStatement insert = prepareStatement(DB::getDatabase(), QStringLiteral("INSERT INTO v VALUES (?1)"));
        const auto add = [&](const QByteArray& bytes, bool blob) {
            if (blob)
                sqlite3_bind_blob(insert.get(), 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(insert.get(), 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
        };
        add(R"({"name":"heron","legs":2})", false);
        // This text is long enough to take three pages.
        add(QByteArray(150000, 'a') + "\nend", false);
        add(png.data(), true);
        // Repeated 0x01 bytes match no known kind, so this blob shows as a hex dump.
        add(QByteArray(10000, '\x01'), true);
        // NULL goes in through plain SQL, because the lambda only binds text or blobs.
        run(QStringLiteral("INSERT INTO v VALUES (NULL)"));

        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));
        select(QStringLiteral("v"));
        stack.addWidget(&text);
        stack.addWidget(&image);
        inspector.setWidgets(&stack, &text, &image, &pageLabel, &previous, &next, &copy, &save);
    }

    // Makes a row's cell current, and waits until the panel shows it.
    void show(int row)
    {
        inspector.showCell(delegate.model()->index(row, 0));
        // Reads may finish on another thread, so the test polls for up to 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector.isReading(); }, 20000));
    }

    // ResultFixture is a base, so its delegate and prompter exist before this member is built from
    // them.
    ValueInspector inspector{delegate, prompter};
    QStackedWidget stack;
    QPlainTextEdit text;
    QLabel image;
    QLabel pageLabel;
    QPushButton previous, next, copy, save;
};

TEST_F(ValueInspectorTest, EachValueShowsInFullAsWhatItIs)
{
    show(0);
    // The keys come out sorted: "legs" comes before "name", although the stored text has them the
    // other way round.
    EXPECT_EQ(text.toPlainText(), QStringLiteral("{\n    \"legs\": 2,\n    \"name\": \"heron\"\n}"));

    show(1);  // 150,003 characters: three pages
    EXPECT_EQ(inspector.pageCount(), 3);
    EXPECT_EQ(text.toPlainText().size(), ValueInspector::kTextPageChars);
    inspector.nextPage();
    inspector.nextPage();
    // Two nextPage calls reach page 3, which ends with the last characters of the stored value.
    EXPECT_TRUE(text.toPlainText().endsWith(QStringLiteral("a\nend"))) << "the whole value, page by page";
    EXPECT_EQ(pageLabel.text(), QStringLiteral("Page 3 of 3"));

    show(2);
    EXPECT_EQ(stack.currentWidget(), &image);
    EXPECT_EQ(image.pixmap().size(), QSize(4, 3));
    EXPECT_TRUE(pageLabel.text().startsWith(QStringLiteral("BLOB, "))) << qPrintable(pageLabel.text());
    EXPECT_TRUE(pageLabel.text().endsWith(QStringLiteral(" bytes, PNG"))) << qPrintable(pageLabel.text());

    show(3);
    EXPECT_EQ(stack.currentWidget(), &text);
    EXPECT_TRUE(text.toPlainText().startsWith(QStringLiteral("00000000  01 01 01")));
    // 10,000 bytes are 2 full pages of 4,096 plus 1,808 bytes, which makes 3 pages.
    EXPECT_EQ(inspector.pageCount(), 3) << "10,000 bytes in pages of 4,096";
    EXPECT_EQ(pageLabel.text(), Localizer::text("ValueBlobSize").arg(QLocale().toString(10000)) + QStringLiteral(" — Page 1 of 3"));

    const QString saved = pathInHome(QStringLiteral("value.bin"));
    // The scripted prompter answers the save dialog with this path.
    prompter.valueFiles = {saved};
    inspector.saveAction();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the raw bytes, not the hex dump shown on screen.
    EXPECT_EQ(file.readAll(), QByteArray(10000, '\x01'));

    show(4);
    EXPECT_EQ(text.toPlainText(), QStringLiteral("NULL"));
}

TEST_F(ValueInspectorTest, AHexDumpKeepsItsLinesInColumnsInANarrowPanelAndATextWraps)
{
    // The widget is made narrower than one line of a dump, so any wrapping would break the
    // columns.
    text.resize(120, 300);  // narrower than one line of a dump
    show(3);
    EXPECT_EQ(text.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(text.font()).fixedPitch());
    show(1);
    EXPECT_EQ(text.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    show(3);
    show(0);
    // Going from row 1 through the dump to row 0 shows that the wrap mode is set for each value,
    // not only once.
    EXPECT_EQ(text.lineWrapMode(), QPlainTextEdit::WidgetWidth) << "after a dump, a text wraps again";
}

TEST_F(ValueInspectorTest, ATextThatIsNotUtf8ShowsItsBytes)
{
    // In a file in UTF-8 the bytes stay as they were written.
    const QString path = makeDatabase(pathInHome(QStringLiteral("utf8.sqlite3")),
                                      QStringLiteral("CREATE TABLE w(x); INSERT INTO w VALUES (CAST(x'FF41FE' AS TEXT))"));
    delegate.openFile(path);
    popUp.clear();
    popUp.addItem(QStringLiteral("w"));
    // The delegate moves to the new file, and the pop-up is refilled with table w before the table
    // change runs.
    delegate.changeTableAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    show(0);
    EXPECT_EQ(stack.currentWidget(), &text);
    EXPECT_TRUE(text.toPlainText().startsWith(QStringLiteral("00000000  ff 41 fe "))) << qPrintable(text.toPlainText());
    QGuiApplication::clipboard()->clear();
    inspector.copyAction();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->data(QStringLiteral("application/octet-stream")), QByteArray("\xFF\x41\xFE", 3));
    // Only application/octet-stream is offered, so pasting gives back the three stored bytes
    // exactly.
    EXPECT_FALSE(copied->hasText()) << "no text that is not what is stored";
}

TEST_F(ValueInspectorTest, ReadsOnlyWhatItShowsAndTheLatestCellAskedFor)
{
    QSignalSpy reads(&delegate, &ResultDelegate::valueRead);
    // A value the rows at hand hold whole shows at once, with no read.
    inspector.showCell(delegate.model()->index(0, 0));
    EXPECT_FALSE(inspector.isReading());
    EXPECT_TRUE(text.toPlainText().contains(QStringLiteral("heron")));

    // Cells passed while a read is on its way are not read; the latest one is, next.
    for (const int row : {1, 3, 2, 3, 1, 2})
        inspector.showCell(delegate.model()->index(row, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector.isReading(); }, 20000));
    EXPECT_EQ(reads.size(), 2) << "the first cell and the last";
    EXPECT_EQ(stack.currentWidget(), &image) << "the picture of the last cell asked for";

    // A hidden panel reads nothing.
    reads.clear();
    // While the panel is hidden, showCell starts no read and leaves the text empty.
    inspector.setPanelVisible(false);
    inspector.showCell(delegate.model()->index(1, 0));
    EXPECT_FALSE(inspector.isReading());
    EXPECT_TRUE(text.toPlainText().isEmpty());
    inspector.setPanelVisible(true);
    // Once the panel is visible again, row 1 is read once more and its three pages come back.
    show(1);
    EXPECT_EQ(reads.size(), 1);
    EXPECT_EQ(inspector.pageCount(), 3);
}
