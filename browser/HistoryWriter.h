#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Writes the console history's file on a thread of its own, so that a Run never waits for
// the disk. Texts handed over while a write is pending replace the pending ones: only the
// newest list is written.
class HistoryWriter final : public QObject
{
    Q_OBJECT

public:
    HistoryWriter() = default;

    // Called from any thread: queues the list to be written to the file at path.
    void save(const QString& path, const QStringList& entries);
    // Called from any thread: writes what is pending, then ends the writer's thread.
    void finish();

signals:
    // After each write, from the writer's thread; false when the file could not be written.
    void written(bool ok);

private:
    void take(const QString& path, const QStringList& entries);
    void flush();
    static bool write(const QString& path, const QStringList& entries);

    QString m_pendingPath;
    QStringList m_pending;
    bool m_flushQueued = false;
};
