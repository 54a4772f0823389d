#include "util/FileSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

FileSaver::FileSaver(const QString& threadName, QObject* parent)
    : QObject(parent), m_thread(QThread::create([this] { run(); }))
{
    m_thread->setObjectName(threadName);
    m_thread->start();
}

FileSaver::~FileSaver()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

void FileSaver::save(const QString& path, const QByteArray& bytes)
{
    hand(path, {bytes, {}, false});
}

void FileSaver::saveText(const QString& path, const QString& text)
{
    hand(path, {{}, text, false});
}

void FileSaver::remove(const QString& path)
{
    hand(path, {{}, {}, true});
}

void FileSaver::hand(const QString& path, Pending pending)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_pending.contains(path))
            m_order.append(path);
        m_pending.insert(path, std::move(pending));
    }
    m_wake.notify_one();
}

void FileSaver::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_order.isEmpty() && !m_writing; });
}

void FileSaver::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return !m_order.isEmpty() || m_ending; });
        if (m_order.isEmpty())
            return;  // ending, and everything is written
        const QString path = m_order.takeFirst();
        const Pending pending = m_pending.take(path);
        m_writing = true;
        lock.unlock();
        QString reason;
        bool ok = true;
        if (pending.removal)
            ok = !QFileInfo::exists(path) || QFile::remove(path);
        else
            ok = write(path, pending.text.isEmpty() ? pending.bytes : pending.text.toUtf8(), reason);
        emit written(path, ok, reason);
        lock.lock();
        m_writing = false;
        if (m_order.isEmpty())
            m_idle.notify_all();
    }
}

bool FileSaver::write(const QString& path, const QByteArray& bytes, QString& reason)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        reason = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    // Written to a temporary file that then takes the old one's place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}
