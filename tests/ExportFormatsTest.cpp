#include "ResultFixture.h"
#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "browser/ResultDelegate.h"
#include "db/CursorSource.h"
#include "db/DB.h"
#include "db/ExportFormat.h"
#include "db/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// What the JSON, JSON Lines, Markdown and Excel exports write for what the window shows.
class ExportFormatsTest : public MappingTest, protected ResultFixture
{
protected:
    void SetUp() override
    {
        MappingTest::SetUp();
        // Quotes, a backslash, control characters, non-ASCII, line breaks and pipes; NULLs,
        // BLOBs, REALs that need every digit, an integer past a double's 53 bits, infinity.
        run(QStringLiteral(
            "CREATE TABLE t(id INTEGER, name TEXT, r, b BLOB, \"pipe|col\" TEXT);"
            "INSERT INTO t VALUES (1, 'say \"hi\" \\ back', 0.1 + 0.2, x'00ff', 'a|b'),"
            " (2, NULL, 2.0, NULL, 'line' || char(13, 10) || 'two'),"
            " (3, 'Grüße ☃' || char(9) || char(1), -0.0, x'', ''),"
            " (9007199254740993, 'x', 1e308 * 10, NULL, NULL);"));
        openFile(pathInHome(QStringLiteral("mapping.sqlite3")));
    }

    // Exports what is shown in a format through the dialog's answer; returns the path.
    QString exportShown(const QString& name, ExportFormat::Kind kind)
    {
        const QString path = pathInHome(name);
        prompter.exportPaths = {path};
        delegate.exportAction(kind);
        [&] { ASSERT_TRUE(waitUntilIdle(delegate)); }();
        return path;
    }

    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
};

TEST_F(ExportFormatsTest, TextFormatsWriteEveryValueExactly)
{
    struct Case
    {
        const char* shown;  // a table, or a query run in the console
        ExportFormat::Kind kind;
        const char* expected;
    };
    const Case cases[] = {
        {"t", ExportFormat::Kind::Json,
         "[\n"
         "{\"id\":1,\"name\":\"say \\\"hi\\\" \\\\ back\",\"r\":0.30000000000000004,\"b\":\"X'00FF'\",\"pipe|col\":\"a|b\"},\n"
         "{\"id\":2,\"name\":null,\"r\":2.0,\"b\":null,\"pipe|col\":\"line\\r\\ntwo\"},\n"
         "{\"id\":3,\"name\":\"Grüße ☃\\t\\u0001\",\"r\":-0.0,\"b\":\"X''\",\"pipe|col\":\"\"},\n"
         "{\"id\":9007199254740993,\"name\":\"x\",\"r\":9e999,\"b\":null,\"pipe|col\":null}\n"
         "]\n"},
        {"t", ExportFormat::Kind::JsonLines,
         "{\"id\":1,\"name\":\"say \\\"hi\\\" \\\\ back\",\"r\":0.30000000000000004,\"b\":\"X'00FF'\",\"pipe|col\":\"a|b\"}\n"
         "{\"id\":2,\"name\":null,\"r\":2.0,\"b\":null,\"pipe|col\":\"line\\r\\ntwo\"}\n"
         "{\"id\":3,\"name\":\"Grüße ☃\\t\\u0001\",\"r\":-0.0,\"b\":\"X''\",\"pipe|col\":\"\"}\n"
         "{\"id\":9007199254740993,\"name\":\"x\",\"r\":9e999,\"b\":null,\"pipe|col\":null}\n"},
        {"t", ExportFormat::Kind::Markdown,
         "| id | name | r | b | pipe\\|col |\n"
         "| --- | --- | --- | --- | --- |\n"
         "| 1 | say \"hi\" \\\\ back | 0.30000000000000004 | X'00FF' | a\\|b |\n"
         "| 2 |  | 2.0 |  | line<br>two |\n"
         "| 3 | Grüße ☃\t\x01 | -0.0 | X'' |  |\n"
         "| 9007199254740993 | x | 9e999 |  |  |\n"},
        // Names a query repeats are made unique as JSON keys, whatever their case.
        {"SELECT 1 AS id, 'a' AS ID, 2 AS Id", ExportFormat::Kind::JsonLines, "{\"id\":1,\"ID:1\":\"a\",\"Id:2\":2}\n"},
        {"SELECT 1 AS id, 'a' AS ID, 2 AS Id", ExportFormat::Kind::Json, "[\n{\"id\":1,\"ID:1\":\"a\",\"Id:2\":2}\n]\n"},
        // No rows: still a document a reader takes.
        {"SELECT * FROM t WHERE id < 0", ExportFormat::Kind::Json, "[\n]\n"},
        {"SELECT * FROM t WHERE id < 0", ExportFormat::Kind::JsonLines, ""},
        {"SELECT * FROM t WHERE id < 0", ExportFormat::Kind::Markdown,
         "| id | name | r | b | pipe\\|col |\n| --- | --- | --- | --- | --- |\n"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const QString shown = QString::fromUtf8(c.shown);
        SCOPED_TRACE(c.shown);
        SCOPED_TRACE(int(c.kind));
        if (shown.startsWith(QLatin1StringView("SELECT")))
            execute(shown);
        else
            select(shown);
        const QString path = exportShown(QStringLiteral("export%1").arg(++number), c.kind);
        EXPECT_EQ(contentsOf(path), QByteArray(c.expected)) << qPrintable(message.text());
    }
}

TEST_F(ExportFormatsTest, DialogOffersTheFormatsOwnFiles)
{
    select(QStringLiteral("t"));
    const std::pair<ExportFormat::Kind, const char*> kinds[] = {{ExportFormat::Kind::Json, "(*.json)"},
                                                                {ExportFormat::Kind::JsonLines, "(*.jsonl)"},
                                                                {ExportFormat::Kind::Markdown, "(*.md)"},
                                                                {ExportFormat::Kind::Xlsx, "(*.xlsx)"}};
    for (const auto& [kind, suffix] : kinds) {
        delegate.exportAction(kind);  // cancelled: nothing is written, nothing is said
        ASSERT_FALSE(prompter.exportFilters.isEmpty());
        EXPECT_TRUE(prompter.exportFilters.takeLast().endsWith(QLatin1StringView(suffix)));
        EXPECT_FALSE(delegate.isExporting());
    }
}

TEST(ExportFormatText, JsonStringsAndMarkdownCellsEscapeWhatTheyMust)
{
    struct Case
    {
        QByteArray text;
        QByteArray json;
        QByteArray markdown;
    };
    const Case cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"\"q\" \\ /", "\"\\\"q\\\" \\\\ /\"", "\"q\" \\\\ /"},
        {"a|b\\|c", "\"a|b\\\\|c\"", "a\\|b\\\\\\|c"},
        {"1\n2\r\n3\r4", "\"1\\n2\\r\\n3\\r4\"", "1<br>2<br>3<br>4"},
        {QByteArray("\b\f\t\x01\x1f\0", 6), "\"\\b\\f\\t\\u0001\\u001f\\u0000\"", QByteArray("\b\f\t\x01\x1f\0", 6)},
        {"Grüße ☃ \xF0\x9F\x90\xA6", "\"Grüße ☃ \xF0\x9F\x90\xA6\"", "Grüße ☃ \xF0\x9F\x90\xA6"},
        // Bytes that are not UTF-8 would make the file unreadable: each becomes U+FFFD.
        {"\xFF" "A\xC3", "\"\xEF\xBF\xBD" "A\xEF\xBF\xBD\"", "\xEF\xBF\xBD" "A\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QByteArray json;
        QByteArray markdown;
        ExportFormat::appendJsonString(c.text, json);
        ExportFormat::appendMarkdownCell(c.text, markdown);
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(markdown, c.markdown);
    }
}

// The workbook is a zip of XML files: unzip reads a sheet back.
class XlsxExportTest : public ExportFormatsTest
{
protected:
    static QString sheetOf(const QString& workbook, int sheet = 1)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)});
        if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
            return QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(unzip.readAllStandardError()));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }
};

TEST_F(XlsxExportTest, NumbersStayNumbersAndTextsStayTexts)
{
    run(QStringLiteral("CREATE TABLE x(n INTEGER, s TEXT, r REAL);"
                       "INSERT INTO x VALUES (42, '12', 2.5), (-7, '<a & b>', 0.125), (NULL, 'Grüße', 1e308 * 10),"
                       " (9007199254740993, NULL, -1e-300), (1, 'ctl' || char(1, 11, 27) || ']]>', x'00ff')"));
    select(QStringLiteral("x"));
    const QString sheet = sheetOf(exportShown(QStringLiteral("x.xlsx"), ExportFormat::Kind::Xlsx));
    EXPECT_TRUE(message.text().contains(QStringLiteral("5 rows exported"))) << qPrintable(message.text());
    // Control characters, which XML cannot hold as they are, leave the sheet readable.
    QXmlStreamReader xml(sheet);
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1StringView("t"))
            texts.append(xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_TRUE(texts.contains(QStringLiteral("ctl_x0001__x000B__x001B_]]>"))) << qPrintable(texts.join(u'|'));
    const char* cells[] = {
        // The header, bold.
        R"(<c r="A1" s="1" t="inlineStr"><is><t>n</t></is></c>)",
        // Numbers are numbers, whatever the column's type; a text of digits stays a text.
        R"(<c r="A2"><v>42</v></c>)",
        R"(<c r="B2" t="inlineStr"><is><t>12</t></is></c>)",
        R"(<c r="C2"><v>2.5</v></c>)",
        R"(<c r="A3"><v>-7</v></c>)",
        R"(<c r="B3" t="inlineStr"><is><t>&lt;a &amp; b&gt;</t></is></c>)",
        R"(<c r="C3"><v>0.125</v></c>)",
        R"(<c r="B4" t="inlineStr"><is><t>Grüße</t></is></c>)",
        // What a cell's number cannot hold exactly is written as its text.
        R"(<c r="C4" t="inlineStr"><is><t>9e999</t></is></c>)",
        R"(<c r="A5" t="inlineStr"><is><t>9007199254740993</t></is></c>)",
        R"(<c r="C5"><v>-1E-300</v></c>)",
        R"(<c r="C6" t="inlineStr"><is><t>X'00FF'</t></is></c>)",
    };
    for (const char* cell : cells)
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(cell))) << cell << "\n" << qPrintable(sheet);
    // NULL is an empty cell.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A4\""))) << qPrintable(sheet);
}

TEST_F(XlsxExportTest, RowsPastASheetsLastGoOnInTheNextUnderTheHeaderAgain)
{
    sqlite3* handle = DB::getDatabase();
    run(QStringLiteral("CREATE TABLE seven(n INTEGER, s TEXT);"
                       "WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 7) INSERT INTO seven SELECT n, 'r' || n FROM c"));
    const QStringList columns = {QStringLiteral("n"), QStringLiteral("s")};
    CursorSource rows(handle, QStringLiteral("SELECT n, s FROM seven ORDER BY n"), columns);
    const QString path = pathInHome(QStringLiteral("sheets.xlsx"));
    // Three rows a sheet, the header one of them: 2 + 2 + 2 + 1.
    const ExportWriter::Outcome written = XlsxWriter(path, columns, 3).write(rows, [](qint64) {});
    ASSERT_TRUE(written.ok()) << qPrintable(written.message);
    EXPECT_EQ(written.rows, 7);
    for (int sheet = 1; sheet <= 4; ++sheet) {
        SCOPED_TRACE(sheet);
        const QString xml = sheetOf(path, sheet);
        EXPECT_TRUE(xml.contains(QStringLiteral(R"(<c r="A1" s="1" t="inlineStr"><is><t>n</t></is></c>)"))) << qPrintable(xml);
        const int first = 2 * sheet - 1;
        EXPECT_TRUE(xml.contains(QStringLiteral(R"(<c r="A2"><v>%1</v></c>)").arg(first))) << qPrintable(xml);
        EXPECT_EQ(xml.contains(QStringLiteral(R"(<c r="A3"><v>%1</v></c>)").arg(first + 1)), sheet < 4) << qPrintable(xml);
        EXPECT_FALSE(xml.contains(QStringLiteral("r=\"A4\""))) << qPrintable(xml);
    }
    EXPECT_TRUE(sheetOf(path, 5).startsWith(QStringLiteral("<unreadable")));
}

TEST_F(XlsxExportTest, ValueTooLongForACellFailsAndLeavesNoFile)
{
    run(QStringLiteral("CREATE TABLE long(v); INSERT INTO long VALUES ('short'), (printf('%.*c', 40000, 'x'))"));
    select(QStringLiteral("long"));
    const QString path = exportShown(QStringLiteral("long.xlsx"), ExportFormat::Kind::Xlsx);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(message.text().contains(QStringLiteral("no file was written: row 2, column v holds more than")))
        << qPrintable(message.text());
    EXPECT_EQ(QDir(homePath()).entryList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::Hidden), QStringList());
}
