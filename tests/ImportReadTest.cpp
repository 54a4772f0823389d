#include "TestHome.h"

#include "transfer/CsvReader.h"
#include "transfer/JsonReader.h"
#include "transfer/TypePass.h"
#include "transfer/ValueShape.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Type = ImportOptions::ColumnType;

class ImportReadTest : public TestHome
{
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("data.csv"))
    {
        const QString path = pathInHome(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Every record of the reader, and the fault that ended it (empty when none).
    static Rows readAll(RecordReader& reader, QString& error, std::vector<qint64>* lines = nullptr)
    {
        Rows rows;
        EXPECT_TRUE(reader.open());
        ImportRecord record;
        while (reader.next(record)) {
            std::vector<std::string> fields;
            for (qsizetype field = 0; field < record.size(); ++field)
                fields.emplace_back(record.value(field));
            rows.push_back(fields);
            if (lines)
                lines->push_back(record.line());
        }
        error = reader.error();
        return rows;
    }

    Rows readCsv(const QByteArray& bytes, char separator = ',', char quote = '"',
                 Utf8Stream::Encoding encoding = Utf8Stream::Encoding::Detect)
    {
        CsvReader reader(write(bytes), encoding, separator, quote);
        QString error;
        Rows rows = readAll(reader, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }
};

TEST_F(ImportReadTest, SeparatorsAndQuotingAsRfc4180HasThem)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        char separator;
        char quote;
        Rows expected;
    };
    const Case cases[] = {
        {"plain lines", "a,b\n1,2\n", ',', '"', {{"a", "b"}, {"1", "2"}}},
        {"CR LF line ends", "a,b\r\n1,2\r\n", ',', '"', {{"a", "b"}, {"1", "2"}}},
        {"CR alone ends a line", "a,b\r1,2\r", ',', '"', {{"a", "b"}, {"1", "2"}}},
        {"last line without a line break", "a,b\n1,2", ',', '"', {{"a", "b"}, {"1", "2"}}},
        {"empty fields", ",,\n\"\",x,\n", ',', '"', {{"", "", ""}, {"", "x", ""}}},
        {"empty field at the very end", "a,", ',', '"', {{"a", ""}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",2\n", ',', '"', {{"say \"hi\"", "2"}}},
        {"separators and line breaks in quotes", "\"a,b\nc\r\nd\",2\n3,4\n", ',', '"', {{"a,b\nc\r\nd", "2"}, {"3", "4"}}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFid,name\n1,x\n", ',', '"', {{"id", "name"}, {"1", "x"}}},
        {"semicolons", "a;b,c\n", ';', '"', {{"a", "b,c"}}},
        {"tabs", "a\tb c\n\"x\ty\"\t2\n", '\t', '"', {{"a", "b c"}, {"x\ty", "2"}}},
        {"pipes", "a|b\n", '|', '"', {{"a", "b"}}},
        {"single quotes", "'a,b',c\n", ',', '\'', {{"a,b", "c"}}},
        {"no quoting", "\"a,b\"\n", ',', 0, {{"\"a", "b\""}}},
        {"a quote inside an unquoted field is text", "ab\"c,d\n", ',', '"', {{"ab\"c", "d"}}},
        {"text after a closing quote is kept", "\"a\"b,c\n", ',', '"', {{"ab", "c"}}},
        {"a blank line is one empty field", "a\n\nb\n", ',', '"', {{"a"}, {""}, {"b"}}},
        {"nothing at all", "", ',', '"', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readCsv(c.bytes, c.separator, c.quote), c.expected);
    }
}

TEST_F(ImportReadTest, EncodingsComeOutAsUtf8)
{
    const std::string expected = "\xC3\xA4\xE2\x82\xAC,\xF0\x9F\x98\x80";  // ä€,😀
    const QString text = QString::fromUtf8(expected.data(), qsizetype(expected.size())) + QLatin1Char('\n');
    QByteArray utf16le("\xFF\xFE", 2);
    QByteArray utf16be("\xFE\xFF", 2);
    for (const QChar unit : text) {
        const ushort code = unit.unicode();
        utf16le.append(char(code & 0xFF)).append(char(code >> 8));
        utf16be.append(char(code >> 8)).append(char(code & 0xFF));
    }
    EXPECT_EQ(readCsv(utf16le), Rows({{"\xC3\xA4\xE2\x82\xAC", "\xF0\x9F\x98\x80"}})) << "UTF-16 little-endian, found by its mark";
    EXPECT_EQ(readCsv(utf16be), Rows({{"\xC3\xA4\xE2\x82\xAC", "\xF0\x9F\x98\x80"}})) << "UTF-16 big-endian";
    EXPECT_EQ(readCsv("caf\xE9,\xFF\n", ',', '"', Utf8Stream::Encoding::Latin1), Rows({{"caf\xC3\xA9", "\xC3\xBF"}}))
        << "Latin-1";
}

TEST_F(ImportReadTest, AFieldAcrossBlocksStaysWholeAndLinesAreCounted)
{
    // A quoted field longer than a block, holding line breaks, then a record after it.
    const std::string big(size_t(Utf8Stream::kBlockBytes) + 1000, 'x');
    const QByteArray bytes = QByteArray("a,b\n\"") + QByteArray::fromStdString(big) + "\n\n\",1\nlast,2\n";
    CsvReader reader(write(bytes), Utf8Stream::Encoding::Detect, ',', '"');
    QString error;
    std::vector<qint64> lines;
    const Rows rows = readAll(reader, error, &lines);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], big + "\n\n");
    EXPECT_EQ(rows[2], std::vector<std::string>({"last", "2"}));
    EXPECT_EQ(lines, std::vector<qint64>({1, 2, 5}));
}

TEST_F(ImportReadTest, AQuoteThatNeverClosesNamesTheLineItBeganOn)
{
    CsvReader reader(write("a,b\n1,2\n3,\"open\nmore\n4,5\n"), Utf8Stream::Encoding::Detect, ',', '"');
    QString error;
    readAll(reader, error);
    EXPECT_EQ(error.toStdString(), "Line 3: a quoted field never closes");
}

TEST_F(ImportReadTest, ARowTooLongToHoldIsAFaultNotAllTheMemory)
{
    // A quote that never closes would otherwise take the rest of the file into one field.
    const QByteArray rest(qsizetype(RecordReader::kMaxRecordBytes) + 1024, 'x');
    struct Case
    {
        const char* what;
        QByteArray bytes;
        Utf8Stream::Encoding encoding;
        bool json;
    };
    const Case cases[] = {
        {"a quote that never closes", "a,b\n1,\"" + rest, Utf8Stream::Encoding::Detect, false},
        {"a line without a break", "a\n" + rest, Utf8Stream::Encoding::Detect, false},
        {"an object that never closes", "{\"a\": 1}\n{\"a\": \"" + rest, Utf8Stream::Encoding::Detect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.bytes, QStringLiteral("long.txt"));
        std::unique_ptr<RecordReader> reader;
        if (c.json)
            reader = std::make_unique<JsonReader>(path, c.encoding);
        else
            reader = std::make_unique<CsvReader>(path, c.encoding, ',', '"');
        ASSERT_TRUE(reader->open());
        ImportRecord record;
        size_t largest = 0;
        while (reader->next(record))
            largest = std::max(largest, record.byteCount());
        EXPECT_EQ(reader->error().toStdString(), "Line 2: a row longer than 64 MB (is the quote character right?)");
        EXPECT_LE(largest, RecordReader::kMaxRecordBytes);
    }
}

TEST_F(ImportReadTest, JsonValuesKeepTheirKinds)
{
    const QByteArray array = R"([
  {"id": 1, "name": "a\"b\u00e4\ud83d\ude00", "ok": true, "tags": ["x", {"y": "]"}], "none": null},
  {"id": -2.5e3, "ok": false, "meta": {"k": [1, 2]}}
])";
    JsonReader reader(write(array, QStringLiteral("data.json")), Utf8Stream::Encoding::Detect);
    ASSERT_TRUE(reader.open());
    ImportRecord record;
    ASSERT_TRUE(reader.next(record));
    using Kind = ImportRecord::Kind;
    struct Field
    {
        std::string key;
        std::string value;
        Kind kind;
    };
    const std::vector<Field> first = {{"id", "1", Kind::Number},
                                      {"name", "a\"b\xC3\xA4\xF0\x9F\x98\x80", Kind::Text},
                                      {"ok", "1", Kind::Boolean},
                                      {"tags", R"(["x", {"y": "]"}])", Kind::Json},
                                      {"none", "", Kind::Null}};
    ASSERT_EQ(record.size(), qsizetype(first.size()));
    for (qsizetype field = 0; field < record.size(); ++field) {
        SCOPED_TRACE(first[size_t(field)].key);
        EXPECT_EQ(record.key(field), first[size_t(field)].key);
        EXPECT_EQ(record.value(field), first[size_t(field)].value);
        EXPECT_EQ(record.kind(field), first[size_t(field)].kind);
    }
    EXPECT_EQ(record.line(), 2);
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.value(0), "-2.5e3");
    EXPECT_EQ(record.value(2), R"({"k": [1, 2]})");
    EXPECT_FALSE(reader.next(record));
    EXPECT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
}

TEST_F(ImportReadTest, MalformedJsonNamesItsLine)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* error;
    };
    const Case cases[] = {
        {"a member without a value", "{\"a\": 1}\n{\"a\": 2}\n{\"a\": }\n", "Line 3: this is not valid JSON"},
        {"an object that never closes", "{\"a\": 1}\n{\"a\": [1,\n2\n", "Line 2: an object that never closes"},
        {"no object", "[{\"a\": 1},\n 5]", "Line 2: expected an object (JSON records are objects, in an array or one after the other)"},
        {"an array that never closes", "[{\"a\": 1},\n{\"a\": 2}\n", "Line 3: this is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonReader reader(write(c.bytes, QStringLiteral("bad.json")), Utf8Stream::Encoding::Detect);
        QString error;
        readAll(reader, error);
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST(ValueShapeTest, OnlyTextsThatReadBackAsWrittenAreNumbers)
{
    using Kind = ValueShape::Kind;
    struct Case
    {
        const char* text;
        Kind kind;
    };
    const Case cases[] = {
        {"0", Kind::Integer},
        {"42", Kind::Integer},
        {"-17", Kind::Integer},
        {"9223372036854775807", Kind::Integer},
        {"-9223372036854775808", Kind::Integer},
        {"1234567890123456789", Kind::Integer},      // 19 digits, within 64 bits
        {"9223372036854775808", Kind::Real},        // 2^63: a double holds it exactly
        {"18446744073709551616", Kind::Real},       // 2^64
        {"18446744073709551617", Kind::Text},       // 2^64 + 1: a double would round it
        {"123456789012345678901234567890", Kind::Text},
        {"2.5", Kind::Real},
        {"12345678901234567890123.25", Kind::Real},
        {"0.5", Kind::Real},
        {"-1e10", Kind::Real},
        {"6.02E+23", Kind::Real},
        {"007", Kind::Text},
        {"00.5", Kind::Text},
        {"+44 20", Kind::Text},
        {"+1", Kind::Text},
        {" 1", Kind::Text},
        {"1 ", Kind::Text},
        {"-0", Kind::Text},
        {"1.", Kind::Text},
        {".5", Kind::Text},
        {"1e", Kind::Text},
        {"1e999", Kind::Text},
        {"nan", Kind::Text},
        {"inf", Kind::Text},
        {"0x10", Kind::Text},
        {"", Kind::Text},
        {"-", Kind::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValueShape::of(c.text).kind(), c.kind);
        EXPECT_EQ(ValueShape::kindOf(c.text), c.kind);
    }
    EXPECT_EQ(ValueShape::of("-9223372036854775808").integer(), std::numeric_limits<qint64>::min());
}

TEST_F(ImportReadTest, TypesComeFromTheWholeFile)
{
    // The integer column turns real on its last row, far past any first look.
    QByteArray csv = "count,code,phone,big,huge,mixed,blank\n";
    for (int row = 0; row < 5000; ++row)
        csv += QByteArray::number(row) + ",007,+44 20,9223372036854775808,1,1,\n";
    csv += "2.5,12,1,1,18446744073709551617,x,\n";
    ImportOptions options;
    options.path = write(csv);
    const TypePass::Result pass = TypePass::run(options, 3, -1);
    ASSERT_TRUE(pass.ok()) << pass.error.toStdString();
    EXPECT_EQ(pass.names, QStringList({"count", "code", "phone", "big", "huge", "mixed", "blank"}));
    EXPECT_EQ(pass.types, QList<Type>({Type::Real, Type::Text, Type::Text, Type::Real, Type::Text, Type::Text, Type::Text}));
    EXPECT_EQ(pass.rows, 5001);
    ASSERT_EQ(pass.sample.size(), 3);
    EXPECT_EQ(pass.sample[2][0], QStringLiteral("2"));

    const TypePass::Result firstRows = TypePass::run(options, 100, 100);
    EXPECT_EQ(firstRows.types[0], Type::Integer) << "the first rows alone say INTEGER";
}

TEST_F(ImportReadTest, TheTextThatMeansNullSaysNothingOfTheType)
{
    ImportOptions options;
    options.path = write("n\n1\nNA\n2\n");
    EXPECT_EQ(TypePass::run(options, 0, -1).types, QList<Type>({Type::Text}));
    options.nullText = QByteArray("NA");
    EXPECT_EQ(TypePass::run(options, 0, -1).types, QList<Type>({Type::Integer}));
}

TEST_F(ImportReadTest, JsonColumnsAreTheKeysInTheOrderFirstSeen)
{
    ImportOptions options;
    options.format = ImportOptions::Format::Json;
    options.path = write("{\"b\": 1, \"a\": \"x\"}\n{\"a\": \"y\", \"c\": 2.5}\n{\"d\": [1], \"b\": 3}\n",
                         QStringLiteral("lines.jsonl"));
    const TypePass::Result pass = TypePass::run(options, 10, -1);
    ASSERT_TRUE(pass.ok()) << pass.error.toStdString();
    EXPECT_EQ(pass.names, QStringList({"b", "a", "c", "d"}));
    EXPECT_EQ(pass.types, QList<Type>({Type::Integer, Type::Text, Type::Real, Type::Text}));
    ASSERT_EQ(pass.sample.size(), 3);
    EXPECT_EQ(pass.sample[0], QStringList({"1", "x", QString(), QString()}));
    EXPECT_TRUE(pass.sample[1][0].isNull()) << "a missing key is NULL";
}

}  // namespace
