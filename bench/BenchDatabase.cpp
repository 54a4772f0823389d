#include "BenchDatabase.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>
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

void fillTable(int rowCount)
{
    DB::exec(QStringLiteral("CREATE TABLE records(id INTEGER PRIMARY KEY, code TEXT, price REAL, note TEXT, amount INTEGER)"));
    DB::exec(QStringLiteral("BEGIN"));
    SqliteStatement insert =
        prepareStatement(DB::getDatabase(), QStringLiteral("INSERT INTO records VALUES (?1, ?2, ?3, ?4, ?5)"));
    QRandomGenerator random(20261212);
    for (int id = 1; id <= rowCount; ++id) {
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

QString benchDatabasePath(int rows)
{
    const QString folder = QFileInfo(QString::fromUtf8(HERONDESK_BENCH_DB)).absolutePath();
    const QString size = rows >= 1'000'000 ? QStringLiteral("%1m").arg(rows / 1'000'000) : QStringLiteral("%1k").arg(rows / 1000);
    return folder + QStringLiteral("/records-") + size + QStringLiteral(".sqlite3");
}

QString ensureBenchDatabase(int rows)
{
    const QString path = benchDatabasePath(rows);
    DB::Connection browsed = DB::takeConnection();
    if (DB::openDB(path) != SQLITE_OK || countRows() != rows) {
        DB::closeDB();
        QFile::remove(path);
        DB::openDB(path);
        fillTable(rows);
    }
    DB::closeDB();
    DB::restoreConnection(std::move(browsed));
    return path;
}

void openBenchDatabase()
{
    DB::openDB(ensureBenchDatabase(kBenchRowCount));
}
