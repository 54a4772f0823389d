#include "browser/HistoryWriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

namespace {

void warn(const QString& message)
{
    qWarning().noquote() << QStringLiteral("[ConsoleHistory]:%1").arg(message);
}

}  // namespace

void HistoryWriter::save(const QString& path, const QStringList& entries)
{
    QMetaObject::invokeMethod(this, [this, path, entries] { take(path, entries); }, Qt::QueuedConnection);
}

void HistoryWriter::finish()
{
    // Queued behind the lists handed over before, so the newest of them is written first.
    QMetaObject::invokeMethod(this, [this] {
        flush();
        thread()->quit();
    }, Qt::QueuedConnection);
}

// Lists that arrive before the queued flush runs only replace the pending one.
void HistoryWriter::take(const QString& path, const QStringList& entries)
{
    m_pendingPath = path;
    m_pending = entries;
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &HistoryWriter::flush, Qt::QueuedConnection);
}

void HistoryWriter::flush()
{
    if (!m_flushQueued)
        return;
    m_flushQueued = false;
    const bool ok = write(m_pendingPath, m_pending);
    m_pending.clear();
    emit written(ok);
}

bool HistoryWriter::write(const QString& path, const QStringList& entries)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        warn(QStringLiteral("cannot make the folder of %1.").arg(path));
        return false;
    }
    // Written to a temporary file that then takes the old one's place, so that a crash while
    // writing never leaves half a history behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("cannot write %1 (%2).").arg(path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(QJsonArray::fromStringList(entries)).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        warn(QStringLiteral("cannot save %1 (%2).").arg(path, file.errorString()));
        return false;
    }
    return true;
}
