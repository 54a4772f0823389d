#include "db/DatabaseTools.h"

#include "db/DB.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

namespace {

// The header keeps the version number of the library that last wrote the file at byte 96.
constexpr qint64 kWriterVersionOffset = 96;

// The first 100 bytes of the file, where SQLite keeps its header.
QByteArray headerOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(100) : QByteArray();
}

// One row per property, as (property, value).
QString infoStatement(const QString& path)
{
    const QStringList rows = {
        QStringLiteral("SELECT 'page size' AS property, page_size AS value FROM pragma_page_size"),
        QStringLiteral("SELECT 'page count', page_count FROM pragma_page_count"),
        QStringLiteral("SELECT 'free pages', freelist_count FROM pragma_freelist_count"),
        QStringLiteral("SELECT 'encoding', encoding FROM pragma_encoding"),
        // A WAL file opened read-only as a snapshot reports the mode of its connection, not its own.
        headerOf(path).mid(18, 2) == QByteArray("\x02\x02", 2)
            ? QStringLiteral("SELECT 'journal mode', 'wal'")
            : QStringLiteral("SELECT 'journal mode', journal_mode FROM pragma_journal_mode"),
        QStringLiteral("SELECT 'auto-vacuum', CASE auto_vacuum WHEN 0 THEN 'none' WHEN 1 THEN 'full' ELSE 'incremental' END"
                       " FROM pragma_auto_vacuum"),
        QStringLiteral("SELECT 'user_version', user_version FROM pragma_user_version"),
        QStringLiteral("SELECT 'application_id', application_id FROM pragma_application_id"),
        QStringLiteral("SELECT 'foreign_keys', CASE foreign_keys WHEN 1 THEN 'on' ELSE 'off' END FROM pragma_foreign_keys"),
        QStringLiteral("SELECT 'file size', %1").arg(QFileInfo(path).size()),
        QStringLiteral("SELECT 'last written by SQLite', %1").arg(DB::quoteText(DatabaseTools::lastWriterVersion(path))),
    };
    return rows.join(QStringLiteral("\nUNION ALL "));
}

}  // namespace

QString DatabaseTools::statementFor(Tool tool, const QString& path, const QString& target)
{
    switch (tool) {
    case Tool::IntegrityCheck:
        return QStringLiteral("PRAGMA integrity_check");
    case Tool::QuickCheck:
        return QStringLiteral("PRAGMA quick_check");
    case Tool::ForeignKeyCheck:
        // The check runs once; "ok" when it finds nothing, as the other checks say.
        return QStringLiteral("WITH problem AS MATERIALIZED (SELECT * FROM pragma_foreign_key_check)\n"
                              "SELECT \"table\", rowid, parent, fkid FROM problem\n"
                              "UNION ALL SELECT 'ok', NULL, NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM problem)");
    case Tool::Optimize:
        return QStringLiteral("PRAGMA optimize");
    case Tool::Vacuum:
        return QStringLiteral("VACUUM");
    case Tool::VacuumInto:
        return QStringLiteral("VACUUM INTO ") + DB::quoteText(target);
    case Tool::WalCheckpoint:
        return QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
    case Tool::Info:
        return infoStatement(path);
    }
    return {};
}

bool DatabaseTools::writesToFile(Tool tool)
{
    return tool == Tool::Optimize || tool == Tool::Vacuum || tool == Tool::WalCheckpoint;
}

QString DatabaseTools::lastWriterVersion(const QString& path)
{
    const QByteArray bytes = headerOf(path).mid(kWriterVersionOffset, 4);
    if (bytes.size() != 4)
        return {};
    const quint32 number = qFromBigEndian<quint32>(bytes.constData());
    if (number == 0)
        return {};
    return QStringLiteral("%1.%2.%3").arg(number / 1000000).arg(number / 1000 % 1000).arg(number % 1000);
}
