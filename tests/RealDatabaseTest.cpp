#include "TestHome.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>


namespace {

// A second, read-only connection that asks SQLite directly, as the reference.
DB::Connection openReference(const QString& path)
{
    sqlite3* connection = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    return DB::Connection(connection);
}

QString text(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

QStringList referenceTables(sqlite3* connection)
{
    QStringList tables;
    SqliteStatement statement =
        prepareStatement(connection, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        tables.append(text(statement.get(), 0));
    return tables;
}

// What SELECT * of the table reports: its result column names and its rows.
struct ReferenceTable
{
    QStringList columns;
    QList<QList<std::optional<QString>>> rows;
};

ReferenceTable referenceTable(sqlite3* connection, const QString& table)
{
    ReferenceTable reference;
    SqliteStatement statement = prepareStatement(connection, QStringLiteral("SELECT * FROM ") + DB::quoteIdentifier(table));
    if (!statement)
        return reference;
    const int count = sqlite3_column_count(statement.get());
    for (int column = 0; column < count; ++column)
        reference.columns.append(QString::fromUtf8(sqlite3_column_name(statement.get(), column)));
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        QList<std::optional<QString>> row;
        for (int column = 0; column < count; ++column) {
            if (sqlite3_column_type(statement.get(), column) == SQLITE_NULL)
                row.append(std::nullopt);
            else
                row.append(text(statement.get(), column));
        }
        reference.rows.append(row);
    }
    return reference;
}

QByteArray checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class RealDatabaseTest : public TestHome, public ::testing::WithParamInterface<std::pair<const char*, int>>
{
};

TEST_P(RealDatabaseTest, TablesColumnsAndRowsMatchWhatSqliteReports)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const auto [fileName, tableCount] = GetParam();
    const QString path = copyTestData(QString::fromUtf8(fileName), homePath());
    ASSERT_FALSE(path.isEmpty()) << "test data missing: " << fileName;
    const QByteArray before = checksum(path);
    DB::Connection reference = openReference(path);
    ASSERT_TRUE(reference);

    ASSERT_EQ(DB::openDB(path), SQLITE_OK);
    LogCapture log;
    const QStringList tables = DB::getTables();
    EXPECT_EQ(tables.size(), tableCount);
    EXPECT_EQ(tables, referenceTables(reference.get()));

    for (const QString& table : tables) {
        SCOPED_TRACE(qPrintable(table));
        const ReferenceTable expected = referenceTable(reference.get(), table);
        ASSERT_FALSE(expected.columns.isEmpty());
        EXPECT_EQ(DB::getColumns(table), expected.columns);

        const RowList rows = DB::getRecords(table);
        ASSERT_EQ(rows.size(), expected.rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype c = 0; c < expected.columns.size(); ++c) {
                const QString& column = expected.columns[c];
                const std::optional<QString>& value = expected.rows[r][c];
                ASSERT_EQ(rows[r].contains(column), value.has_value()) << "row " << r << ", " << qPrintable(column);
                if (value) {
                    ASSERT_EQ(rows[r].value(column), *value) << "row " << r << ", " << qPrintable(column);
                }
            }
        }
    }
    EXPECT_TRUE(log.lines().isEmpty()) << qPrintable(log.lines().join(QLatin1Char('\n')));
    EXPECT_EQ(DB::closeDB(), SQLITE_OK);
    reference.reset();
    EXPECT_EQ(checksum(path), before) << "reading must not change the file";
}

INSTANTIATE_TEST_SUITE_P(SharedTestData, RealDatabaseTest,
                         ::testing::Values(std::pair{"Chinook_Sqlite.sqlite", 11}, std::pair{"Northwind_small.sqlite", 13}),
                         [](const auto& info) { return QString::fromUtf8(info.param.first).section('_', 0, 0).toStdString(); });
