#include "BenchDatabase.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

const QString kBenchTable = QStringLiteral("records");

namespace {

QString longText(QRandomGenerator& random)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüßéèçñøåłžš ");
    const int length = 40 + int(random.bounded(21));
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(letters.at(int(random.bounded(letters.size()))));
    return text;
}

int countRows()
{
    SqliteStatement statement = prepareStatement(DB::getDatabase(), QStringLiteral("SELECT count(*) FROM records"));
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
}

void fillTable()
{
    DB::exec(QStringLiteral("CREATE TABLE records(id INTEGER PRIMARY KEY, code TEXT, price REAL, note TEXT, amount INTEGER)"));
    DB::exec(QStringLiteral("BEGIN"));
    SqliteStatement insert =
        prepareStatement(DB::getDatabase(), QStringLiteral("INSERT INTO records VALUES (?1, ?2, ?3, ?4, ?5)"));
    QRandomGenerator random(20261212);
    for (int id = 1; id <= kBenchRowCount; ++id) {
        const QByteArray code = QStringLiteral("C-%1").arg(random.bounded(100000)).toUtf8();
        const QByteArray note = longText(random).toUtf8();
        sqlite3_bind_int(insert.get(), 1, id);
        sqlite3_bind_text(insert.get(), 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert.get(), 3, random.bounded(10000.0));
        sqlite3_bind_text(insert.get(), 4, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        if (id % 7 == 0)
            sqlite3_bind_null(insert.get(), 5);
        else
            sqlite3_bind_int(insert.get(), 5, int(random.bounded(1000)));
        sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
    }
    insert.reset();
    DB::exec(QStringLiteral("COMMIT"));
}

}  // namespace

QString benchDatabasePath()
{
    return QString::fromUtf8(HERONDESK_BENCH_DB);
}

void openBenchDatabase()
{
    const QString path = benchDatabasePath();
    if (DB::openDB(path) == SQLITE_OK && countRows() == kBenchRowCount)
        return;
    DB::closeDB();
    QFile::remove(path);
    DB::openDB(path);
    fillTable();
}
