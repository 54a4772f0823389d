#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;

// Writes files on a thread of its own, so that whoever hands them over never waits for the
// disk. Each file is written whole or not at all (QSaveFile): a crash, a kill or a full disk
// while writing leaves the file as it was. Bytes handed over for a path whose write has not
// begun replace the ones pending: only the newest are written.
class FileSaver final : public QObject
{
    Q_OBJECT

public:
    explicit FileSaver(const QString& threadName, QObject* parent = nullptr);
    // Writes what is pending, then ends the thread.
    ~FileSaver() override;
    Q_DISABLE_COPY_MOVE(FileSaver)

    // Called from any thread: the file at path is to hold these bytes.
    void save(const QString& path, const QByteArray& bytes);
    // The same for a text, written as UTF-8; the text is encoded on the saver's thread.
    void saveText(const QString& path, const QString& text);
    // Called from any thread: the file at path is to go, after what was handed over for it.
    void remove(const QString& path);
    // Blocks until everything handed over so far is written (or failed).
    void waitUntilWritten();

    // Writes the file whole or not at all, making its folder when missing; on failure says why.
    static bool write(const QString& path, const QByteArray& bytes, QString& reason);

signals:
    // After each file, from the saver's thread; `reason` says why when it failed.
    void written(const QString& path, bool ok, const QString& reason);

private:
    struct Pending
    {
        QByteArray bytes;
        QString text;  // to be encoded, when not empty
        bool removal = false;
    };
    void hand(const QString& path, Pending pending);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // something pending, or the end
    std::condition_variable m_idle;  // nothing pending and nothing being written
    QStringList m_order;             // the paths pending, oldest first
    QHash<QString, Pending> m_pending;
    bool m_writing = false;
    bool m_ending = false;
    std::unique_ptr<QThread> m_thread;
};
