/*
 * Checks MiscTool's string helpers: the log line printMsg writes, reading UTF-8 bytes, building
 * SQL literals, and percent-encoding and decoding text. Each printMsg case captures the log for a
 * single call and expects exactly one line of the form [class]->(method):message.
 */
#include "util/MiscTool.h"

#include "TestHome.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Has Q_OBJECT so that its meta-object reports its own class name. The moc output included at the
// end of the file supplies that meta-object.
class AccountProbe : public QObject
{
    Q_OBJECT
};

}  // namespace

TEST(MiscToolPrintMsg, WritesOneExactLinePerCall)
{
    struct Case
    {
        const char* className;
        QString method;
        QString message;
        QString expected;
    };
    // The text is copied as given: no trimming and no substitution of %1 or %2. Non-ASCII text is
    // kept, and a null class name prints as (null).
    const Case cases[] = {
        {"BLAccount", "insert", "abc", "[BLAccount]->(insert):abc"},
        {"X", "", "", "[X]->():"},
        {"X", "m", "keeps trailing space ", "[X]->(m):keeps trailing space "},
        {"X", "%1", "100% %2 done", "[X]->(%1):100% %2 done"},
        {"Café", "lire", "déjà vu", "[Café]->(lire):déjà vu"},
        {nullptr, "m", "x", "[(null)]->(m):x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        LogCapture log;
        MiscTool::printMsg(c.className, c.method, c.message);
        EXPECT_EQ(log.lines(), QStringList{c.expected});
    }
}

TEST(MiscToolPrintMsg, NamesTheObjectsClass)
{
    AccountProbe probe;
    QObject plain;
    struct Case
    {
        const QObject* object;
        QString expected;
    };
    // The class name comes from the object's meta-object, so a plain QObject gives QObject and a
    // null object gives (null).
    const Case cases[] = {
        {&probe, "[AccountProbe]->(insert):abc"},
        {&plain, "[QObject]->(insert):abc"},
        {nullptr, "[(null)]->(insert):abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        LogCapture log;
        MiscTool::printMsg(c.object, "insert", "abc");
        EXPECT_EQ(log.lines(), QStringList{c.expected});
    }
}

TEST(MiscToolStrings, GetNSStringReadsUtf8)
{
    struct Case
    {
        const char* bytes;
        QString expected;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", QString("été €")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString text = MiscTool::getNSString(c.bytes);
        EXPECT_EQ(text, c.expected);
        // Even a null pointer must give an empty, non-null string.
        EXPECT_FALSE(text.isNull());
    }
}

TEST(MiscToolStrings, SqlFragments)
{
    struct UIntCase
    {
        quint64 value;
        bool toEnd;
        QString expected;
    };
    // Without toEnd a comma follows the number, ready for the next value in a list. The largest
    // quint64 prints in full.
    const UIntCase uintCases[] = {
        {42, false, "42,"},
        {0, false, "0,"},
        {0, true, "0"},
        {1234567, true, "1234567"},
        {18446744073709551615ULL, true, "18446744073709551615"},
    };
    for (const UIntCase& c : uintCases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(MiscTool::UInteger2SQLString(c.value, c.toEnd), c.expected);
    }

    struct TextCase
    {
        QString text;
        bool toEnd;
        QString expected;
    };
    // Text is wrapped in single quotes with each quote inside doubled, so O'Brien becomes
    // 'O''Brien' and injected SQL stays inside the literal. Double quotes are left alone.
    const TextCase textCases[] = {
        {"", true, "''"},
        {"", false, "'',"},
        {"abc", false, "'abc',"},
        {"O'Brien", true, "'O''Brien'"},
        {"''", true, "''''''"},
        {"'); DROP TABLE t; --", true, "'''); DROP TABLE t; --'"},
        {"Zoë \"quoted\"", true, "'Zoë \"quoted\"'"},
    };
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MiscTool::NSString2SQLString(c.text, c.toEnd), c.expected);
    }
}

TEST(MiscToolStrings, Encode2Utf8EscapesAllButUrlCharacters)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // Unreserved and reserved URL characters pass through unchanged. Everything else, including %
    // itself, becomes its UTF-8 bytes written as uppercase hex escapes.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {":/?#[]@!$&'()*+,;=", ":/?#[]@!$&'()*+,;="},
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\t\n", "%09%0A"},
        {"é", "%C3%A9"},
        {"中", "%E4%B8%AD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MiscTool::encode2UTF8(c.text), c.expected);
    }
}

TEST(MiscToolStrings, DecodeFromUtf8)
{
    struct Case
    {
        QString text;
        std::optional<QString> expected;
    };
    // Hex digits of either case are accepted. A stray or truncated %, a non-hex digit, bytes that
    // are not valid UTF-8 and an encoded surrogate each give nullopt rather than a partly decoded
    // text.
    const Case cases[] = {
        {"", QString("")},
        {"no escapes, é", QString("no escapes, é")},
        {"a%20b", QString("a b")},
        {"%3a%3A", QString("::")},
        {"%C3%A9t%c3%a9", QString("été")},
        {"%F0%9F%A6%A9!", QString("🦩!")},
        {"%25", QString("%")},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"abc%", std::nullopt},
        {"%zz", std::nullopt},
        {"% 1", std::nullopt},
        {"%FF", std::nullopt},
        {"%C3", std::nullopt},
        {"%C3%28", std::nullopt},
        {"%ED%A0%80", std::nullopt},  // an encoded UTF-16 surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MiscTool::decodeFromUTF8(c.text), c.expected);
    }
}

TEST(MiscToolStrings, EncodeThenDecodeGivesTheTextBack)
{
    // Texts holding % and escape-like runs show that encoding escapes % so decoding cannot misread
    // it. The emoji and the byte order mark check that characters outside plain ASCII survive the
    // round trip.
    const QString texts[] = {
        "",
        "%",
        "%25 and %zz",
        "a b+c&d=e",
        "Ünïcødé ½ ∑",
        QString("emoji 🦩🏳️‍🌈"),
        QChar(0xFEFF) + QString("leading byte order mark"),
        "tabs\tand\nnewlines",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(MiscTool::decodeFromUTF8(MiscTool::encode2UTF8(text)), text);
    }
}

#include "MiscToolStringTest.moc"
