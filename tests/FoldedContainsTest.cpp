#include "db/FoldedContains.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

TEST(FoldedContains, FindsTheTextWhateverTheCaseOfItsLetters)
{
    const struct
    {
        const char* value;
        const char* text;
        bool found;
    } cases[] = {
        {"Alpha", "alp", true},
        {"ALPHABET", "phab", true},
        {"beta", "alp", false},
        {"", "a", false},
        {"abc", "", true},
        {"a_b c", "_b ", true},
        {"al", "alp", false},  // the text runs past the value's end
        {"ÄBC", "äbc", true},
        {"äbc", "ÄBC", true},
        {"xxÉCOLE", "école", true},
        {"ΟΔΟΣ", "οδοσ", true},
        {"abc", "äbc", false},
        {"Grüße, Alpha", "ALPHA", true},  // an ASCII text in a value that is not all ASCII
        {"Grüße", "GRU", false},
        {"Grüße", "GRÜ", true},
        {"\u212A", "k", true},  // the Kelvin sign folds onto k
        {"k", "\u212A", true},
        {"Ma\u017Fs", "MASS", true},  // and the long s onto s
        {"\u20AC abc", "ABC", true},
        {"\u20AC ab", "abc", false},
        {"A\xF0\x9F\x90\xA6Z", "\xF0\x9F\x90\xA6z", true},  // beyond the Basic Multilingual Plane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.text);
        EXPECT_EQ(FoldedContains::contains(QByteArrayView(c.value), QString::fromUtf8(c.text)), c.found);
    }
}

// The search takes ASCII bytes as they are, except where a character beyond ASCII folds
// onto an ASCII letter: it knows of two.
TEST(FoldedContains, OnlyTheLongSAndTheKelvinSignFoldOntoAscii)
{
    QList<char32_t> foldingOntoAscii;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString folded = QString::fromUcs4(&c, 1).toCaseFolded();
        if (folded.size() == 1 && folded[0].unicode() < 0x80)
            foldingOntoAscii.append(c);
    }
    EXPECT_EQ(foldingOntoAscii, (QList<char32_t>{0x017F, 0x212A}));
}

TEST(FoldedContains, IsAnSqlFunctionOfTheConnectionsThatOfferIt)
{
    sqlite3* opened = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &opened), SQLITE_OK);
    const DB::Connection connection(opened);
    ASSERT_EQ(FoldedContains::addTo(opened), SQLITE_OK);
    const auto evaluate = [&](const QString& sql, const QVariant& text) {
        const SqliteStatement statement = prepareStatement(opened, sql);
        bindValue(statement.get(), 1, text);
        EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW) << qPrintable(sql);
        return columnValue(statement.get(), 0);
    };
    EXPECT_EQ(evaluate(QStringLiteral("SELECT herondesk_contains(NULL, ?1)"), QStringLiteral("a")), QVariant());
    EXPECT_EQ(evaluate(QStringLiteral("SELECT herondesk_contains('abc', ?1)"), QVariant()), QVariant());
    // A number is searched as SQLite writes it.
    EXPECT_EQ(evaluate(QStringLiteral("SELECT herondesk_contains(2015, ?1)"), QStringLiteral("01")), qint64(1));
    EXPECT_EQ(evaluate(QStringLiteral("SELECT herondesk_contains(100.0, ?1)"), QStringLiteral(".0")), qint64(1));
    // One text over many rows, as a filter asks it.
    EXPECT_EQ(evaluate(QStringLiteral("SELECT count(*) FROM (VALUES ('ÄBC'), ('abc'), ('xäbcx'), ('ab'), (NULL), ('Äbc')) "
                                      "WHERE herondesk_contains(column1, ?1)"),
                       QStringLiteral("äbc")),
              qint64(3));
}
