#pragma once

#include "db/RequestId.h"

#include "db/DatabaseFile.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class MessageLine;
class Prompter;
class QWidget;
class SqlWorkerHost;

// The file the browser shows: opening it on the worker, watching it for other programs'
// changes, for a file put in its place or taken away, settling (committing) the transaction
// the console left open, and letting it go. What is shown of the file is the business of the
// other controllers: they learn of it through the signals.
class OpenFileController final : public QObject
{
    Q_OBJECT

public:
    OpenFileController(SqlWorkerHost* worker, MessageLine* messages, QObject* parent = nullptr);
    ~OpenFileController() override;

    // The worker connects to the file and lists its tables and views (tablesListed). A file
    // that cannot be opened, is not a database or stays locked says so, and fileFailed tells;
    // one held by another program is tried again every few seconds until its names are listed.
    void openFile(const QString& path);
    // Whatever runs on the file stops, a transaction left open is rolled back, and letGo tells.
    void closeFile();
    // The file's names afresh (namesListedAgain), or the new file where another was put.
    void reloadAction();
    // Looks whether another program changed the file, replaced it or took it away.
    void checkFileAction();
    // No more looks at the file (the program is ending).
    void stopWatching();
    QString filePath() const;
    // The file is open read-only (see ReadOnlyOpen): writes are refused, rows are not edited.
    bool isReadOnly() const;
    // What is open is a database reached over the network (a dqlite cluster's), not a file.
    bool isRemote() const;
    bool isOpening() const;
    bool isRunning() const;  // opening or committing

    bool hasOpenTransaction() const;
    void setTransactionOpen(bool open);  // as the console's last run left it
    bool isCommitting() const;
    enum class Settling {
        Settled,     // nothing is open, or it is to be rolled back when the file is let go
        Stay,        // the user stays with the file
        Committing,  // the commit runs; transactionSettled tells how it ended
    };
    Settling settleOpenTransaction(Prompter& prompter, QWidget* parent);

    // A failure on the file, which may have been moved or replaced since it was opened.
    QString failureText(int code, const QString& message) const;

signals:
    void opening();
    // The file's tables and views, once it is open.
    void tablesListed(const QStringList& tables, const QStringList& views);
    // Its tables and views listed again (F5, another program's change).
    void namesListedAgain(const QStringList& tables, const QStringList& views);
    // The file could not be opened, or failed to list its names at opening.
    void openFailed();
    // Let go: reads of the file up to `lastTicket` are over, and what showed it goes.
    void letGo(ReadTicket lastTicket);
    // Reads of the file up to `lastTicket` are over (a file put in its place is opened anew).
    void readsEnded(ReadTicket lastTicket);
    void fileFailed(const QString& path);
    void transactionSettled(bool committed);
    void activityChanged();

private:
    void onFileOpened(ExecutionId id, int code, const QString& message, const QStringList& tables, const QStringList& views);
    void onNamesListed(ExecutionId id, const QStringList& tables, const QStringList& views);
    void onNamesFailed(ExecutionId id, int code, const QString& message);
    void onFileChanged(ExecutionId id);
    void onTransactionCommitted(ExecutionId id, int code, const QString& message);
    void listNamesAgain();
    void retryWhileLocked(const QString& message);
    bool fileReplaced() const;
    // What the message line says of a file opened read-only; empty for one opened to write.
    QString readOnlyNote() const;

    SqlWorkerHost* m_worker;
    MessageLine* m_messages;
    QString m_filePath;  // or a network database's address
    bool m_remote = false;
    DatabaseFile::Identity m_identity;  // of the file opened
    bool m_goneReported = false;
    bool m_replacedReported = false;
    bool m_transactionOpen = false;
    ExecutionId m_openId;    // the opening on its way; 0: none
    ExecutionId m_namesId;   // the names listed again on their way; 0: none
    ExecutionId m_commitId;  // the commit on its way; 0: none
    QTimer m_checkTimer;
    // While another program holds the file, its names are tried again (the open left the
    // connection there); the text said of the lock is withdrawn once they are listed.
    QTimer m_lockRetryTimer;
    QString m_lockText;  // empty: the names were listed since the open
    QString m_namesFailureText;  // why the names were last not listed again, until they are
};
