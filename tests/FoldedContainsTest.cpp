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
        {"A\xF0\x9F\x90\xA6Z", "\xF0\x9F\x90\xA6z", true},  // beyond the Basic Multilingual Plane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.text);
        EXPECT_EQ(FoldedContains::contains(QByteArrayView(c.value), QString::fromUtf8(c.text)), c.found);
    }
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
