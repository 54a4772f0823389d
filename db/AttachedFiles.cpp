#include "db/AttachedFiles.h"

#include "db/DB.h"
#include "db/ReadOnlyOpen.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

QMutex registryMutex;
QList<std::pair<QString, QList<AttachedFiles::Attachment>>> attached;  // by key(), in order of attaching

QString key(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

qsizetype indexOf(const QString& mainKey)
{
    for (qsizetype index = 0; index < attached.size(); ++index) {
        if (attached[index].first == mainKey)
            return index;
    }
    return -1;
}

}  // namespace

QList<AttachedFiles::Attachment> AttachedFiles::of(const QString& mainPath)
{
    if (mainPath.isEmpty())
        return {};
    const QString mainKey = key(mainPath);
    const QMutexLocker locker(&registryMutex);
    const qsizetype index = indexOf(mainKey);
    return index < 0 ? QList<Attachment>() : attached[index].second;
}

void AttachedFiles::set(const QString& mainPath, const QList<Attachment>& attachments)
{
    const QString mainKey = key(mainPath);
    const QMutexLocker locker(&registryMutex);
    const qsizetype index = indexOf(mainKey);
    if (index >= 0 && attachments.isEmpty())
        attached.removeAt(index);
    else if (index >= 0)
        attached[index].second = attachments;
    else if (!attachments.isEmpty())
        attached.append({mainKey, attachments});
}

void AttachedFiles::add(const QString& mainPath, const Attachment& attachment)
{
    QList<Attachment> attachments = of(mainPath);
    attachments.append(attachment);
    set(mainPath, attachments);
}

void AttachedFiles::remove(const QString& mainPath, const QString& schema)
{
    QList<Attachment> attachments = of(mainPath);
    attachments.removeIf([&](const Attachment& attachment) { return attachment.schema.compare(schema, Qt::CaseInsensitive) == 0; });
    set(mainPath, attachments);
}

QList<std::pair<QString, QList<AttachedFiles::Attachment>>> AttachedFiles::all()
{
    const QMutexLocker locker(&registryMutex);
    return attached;
}

QString AttachedFiles::schemaNameFor(const QString& path, const QStringList& taken)
{
    static const QRegularExpression notWord(QStringLiteral("[^A-Za-z0-9_]+"));
    QString base = QFileInfo(path).completeBaseName().replace(notWord, QStringLiteral("_"));
    if (base.isEmpty() || base.front().isDigit())
        base.prepend(QLatin1Char('_'));
    const auto isTaken = [&](const QString& name) {
        return name.compare(QLatin1StringView("main"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1StringView("temp"), Qt::CaseInsensitive) == 0 || taken.contains(name, Qt::CaseInsensitive);
    };
    QString name = base;
    for (int suffix = 2; isTaken(name); ++suffix)
        name = base + QLatin1Char('_') + QString::number(suffix);
    return name;
}

QString AttachedFiles::attachStatement(const Attachment& attachment, bool readOnly)
{
    QString file = attachment.path;
    if (readOnly) {
        // Opened as the main file would be if it were opened read-only itself.
        const ReadOnlyOpen::Decision decision = ReadOnlyOpen::decide(attachment.path, true);
        ReadOnlyOpen::remember(attachment.path, decision);
        file = QString::fromUtf8(ReadOnlyOpen::nameFor(attachment.path, decision.mode));
    }
    return QStringLiteral("ATTACH DATABASE %1 AS %2").arg(DB::quoteText(file), DB::quoteIdentifier(attachment.schema));
}

QString AttachedFiles::detachStatement(const QString& schema)
{
    return QStringLiteral("DETACH DATABASE ") + DB::quoteIdentifier(schema);
}

bool AttachedFiles::attachAll(sqlite3* connection, const QString& mainPath, QString& message)
{
    const bool readOnly = ReadOnlyOpen::modeOf(mainPath) != ReadOnlyOpen::Mode::ReadWrite;
    bool all = true;
    for (const Attachment& attachment : of(mainPath)) {
        QString failure;
        if (DB::execute(connection, attachStatement(attachment, readOnly), failure) != SQLITE_OK) {
            all = false;
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + attachment.schema + QStringLiteral(": ") + failure;
        }
    }
    return all;
}

QString AttachedFiles::quotedName(const QString& mainPath, const QString& name)
{
    for (const Attachment& attachment : of(mainPath)) {
        const QString prefix = attachment.schema + QLatin1Char('.');
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.size() > prefix.size())
            return DB::quoteIdentifier(attachment.schema) + QLatin1Char('.') + DB::quoteIdentifier(name.mid(prefix.size()));
    }
    return DB::quoteIdentifier(name);
}
