#include "browser/OpenFileController.h"

#include "browser/FailureText.h"
#include "browser/MessageLine.h"
#include "db/ReadOnlyOpen.h"
#include "db/RemoteDatabase.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// How often the open file is looked at for changes by other programs (also when the window
// is activated).
constexpr int kFileCheckMs = 5000;
// How long after a failure for a lock the file's names are tried again; each try itself
// waits for the lock as long as the busy timeout allows.
constexpr int kLockRetryMs = 2000;

}  // namespace

OpenFileController::OpenFileController(SqlWorkerHost* worker, MessageLine* messages, QObject* parent)
    : QObject(parent), m_worker(worker), m_messages(messages)
{
    m_checkTimer.setInterval(kFileCheckMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &OpenFileController::checkFileAction);
    m_lockRetryTimer.setSingleShot(true);
    m_lockRetryTimer.setInterval(kLockRetryMs);
    connect(&m_lockRetryTimer, &QTimer::timeout, this, &OpenFileController::listNamesAgain);
    connect(m_worker->events(), &WorkerEvents::fileOpened, this, &OpenFileController::onFileOpened);
    connect(m_worker->events(), &WorkerEvents::namesListed, this, &OpenFileController::onNamesListed);
    connect(m_worker->events(), &WorkerEvents::namesFailed, this, &OpenFileController::onNamesFailed);
    connect(m_worker->events(), &WorkerEvents::fileChanged, this, &OpenFileController::onFileChanged);
    connect(m_worker->events(), &WorkerEvents::transactionCommitted, this, &OpenFileController::onTransactionCommitted);
    // A cluster's new leader, say: what happened on the way is said, the work goes on.
    connect(m_worker->events(), &WorkerEvents::remoteNotice, this, [this](const QString& text) {
        if (m_remote && !text.isEmpty())
            m_messages->note(text);
    });
}

OpenFileController::~OpenFileController() = default;

void OpenFileController::openFile(const QString& path)
{
    emit opening();
    m_filePath = path;
    m_remote = RemoteDatabase::isRemoteAddress(path);
    m_goneReported = false;
    m_replacedReported = false;
    m_transactionOpen = false;  // a connection left before is closed with what it held
    // A database reached over the network is no file: nothing on disk is looked at or watched.
    m_identity = m_remote ? DatabaseFile::Identity{} : DatabaseFile::identityOf(path);
    m_lockRetryTimer.stop();
    m_lockText.clear();
    m_namesFailureText.clear();
    m_openId = m_worker->openFile(path);
    if (!m_remote)
        m_checkTimer.start();
    m_messages->show(QString());
    // Opening takes long only when another program holds the file: the wait shows.
    m_messages->startClock("StatusOpening");
    emit activityChanged();
}

void OpenFileController::onFileOpened(ExecutionId id, int code, const QString& message, const QStringList& tables,
                                      const QStringList& views)
{
    if (id != m_openId)
        return;
    m_openId = {};
    if (code == SQLITE_OK) {
        m_messages->show(QString());
        emit tablesListed(tables, views);
        // Said once the first table is chosen, which empties the line.
        if (const QString note = readOnlyNote(); !note.isEmpty())
            m_messages->show(note);
    } else {
        emit openFailed();
        // Held by another program: the connection is there, and the tables are listed again
        // by themselves once the lock is gone (or at F5).
        if (FailureText::isLocked(code))
            retryWhileLocked(message);
        else if (code != SQLITE_INTERRUPT)
            m_messages->show(Localizer::text(m_remote ? "RemoteNotOpened" : "FileNotOpened").arg(FailureText::of(code, message)), true);
        emit fileFailed(m_filePath);
    }
    emit activityChanged();
}

void OpenFileController::closeFile()
{
    const ReadTicket lastTicket = m_worker->closeFile();
    m_checkTimer.stop();
    m_filePath.clear();
    m_remote = false;
    m_messages->note(QString());  // what was said on the way to a database let go is not carried on
    m_transactionOpen = false;
    m_openId = {};
    m_namesId = {};
    m_identity = {};
    m_lockRetryTimer.stop();
    m_lockText.clear();
    m_namesFailureText.clear();
    emit letGo(lastTicket);
    if (m_commitId != 0) {
        // Let go while committing: the commit ran ahead of the close, and the close rolls back what it left.
        m_commitId = {};
        emit transactionSettled(false);
    }
    emit activityChanged();
}

void OpenFileController::reloadAction()
{
    if (m_filePath.isEmpty() || m_openId != 0)
        return;
    // The connection still reads the file that was there: the new one needs one of its own.
    if (!m_remote && fileReplaced() && DatabaseFile::check(m_filePath) == DatabaseFile::State::Database) {
        emit readsEnded(m_worker->endRead());
        openFile(m_filePath);
        return;
    }
    listNamesAgain();
}

void OpenFileController::listNamesAgain()
{
    if (m_filePath.isEmpty() || m_openId != 0 || m_namesId != 0)
        return;
    m_lockRetryTimer.stop();
    m_namesId = m_worker->listNames();
}

void OpenFileController::retryWhileLocked(const QString& message)
{
    // Each try that meets the lock again says nothing new: the first text stays.
    if (m_lockText.isEmpty()) {
        m_lockText = Localizer::text("FileLockedAtOpen").arg(message);
        m_messages->show(m_lockText, true);
    }
    m_lockRetryTimer.start();
}

void OpenFileController::onNamesListed(ExecutionId id, const QStringList& tables, const QStringList& views)
{
    if (id != m_namesId)
        return;
    m_namesId = {};
    m_lockRetryTimer.stop();
    // The lock that kept the tables from being listed is gone: its message no longer holds.
    m_messages->withdraw(m_lockText);
    m_messages->withdraw(m_namesFailureText);
    m_lockText.clear();
    m_namesFailureText.clear();
    emit namesListedAgain(tables, views);
}

void OpenFileController::onNamesFailed(ExecutionId id, int code, const QString& message)
{
    if (id != m_namesId)
        return;
    m_namesId = {};
    // Still held since the open: nothing is shown yet, and the names are tried again.
    if (!m_lockText.isEmpty() && FailureText::isLocked(code)) {
        retryWhileLocked(message);
        return;
    }
    // Held by another program, say: the tables and rows shown stay, and the user learns why
    // they were not shown afresh.
    m_namesFailureText = FailureText::of(code, message);
    m_messages->show(m_namesFailureText, true);
}

void OpenFileController::checkFileAction()
{
    if (m_filePath.isEmpty() || m_openId != 0 || m_remote)
        return;
    if (fileReplaced()) {
        // Its changes are those of another file: the one shown is no longer at the path.
        if (!m_replacedReported) {
            m_replacedReported = true;
            m_messages->show(Localizer::text("FileReplaced").arg(m_filePath), true);
        }
        return;
    }
    if (!QFileInfo::exists(m_filePath)) {
        // The connection still reads the file it opened; the user must know it is gone.
        if (!m_goneReported) {
            m_goneReported = true;
            m_messages->show(Localizer::text("FileGone").arg(m_filePath), true);
            emit fileFailed(m_filePath);
        }
        return;
    }
    m_worker->checkForChanges();
}

void OpenFileController::stopWatching()
{
    m_checkTimer.stop();
    m_lockRetryTimer.stop();
}

void OpenFileController::onFileChanged(ExecutionId)
{
    reloadAction();
    m_messages->show(Localizer::text("FileChangedOutside"));
}

bool OpenFileController::fileReplaced() const
{
    if (m_remote)
        return false;
    const DatabaseFile::Identity now = DatabaseFile::identityOf(m_filePath);
    return m_identity.valid && now.valid && now != m_identity;
}

QString OpenFileController::failureText(int code, const QString& message) const
{
    // A file open read-only refuses every write the same way, whatever SQLite calls it.
    if ((code & 0xff) == SQLITE_READONLY && isReadOnly())
        return Localizer::text("FileOpenReadOnly");
    // Without its extended code, a write refused because the file opened is no longer at its
    // place looks like one refused by a read-only file: the path tells them apart.
    const bool moved = (code & 0xff) == SQLITE_READONLY && !m_filePath.isEmpty() && !m_remote &&
                       (fileReplaced() || DatabaseFile::entryAt(m_filePath) == DatabaseFile::Entry::Nothing);
    return FailureText::of(moved ? SQLITE_READONLY_DBMOVED : code, message);
}

QString OpenFileController::filePath() const
{
    return m_filePath;
}

bool OpenFileController::isReadOnly() const
{
    return !m_remote && ReadOnlyOpen::modeOf(m_filePath) != ReadOnlyOpen::Mode::ReadWrite;
}

bool OpenFileController::isRemote() const
{
    return m_remote;
}

QString OpenFileController::readOnlyNote() const
{
    if (m_remote)
        return {};
    const ReadOnlyOpen::Decision decision = ReadOnlyOpen::decisionFor(m_filePath);
    if (decision.mode == ReadOnlyOpen::Mode::ReadWrite)
        return {};
    const char* why = decision.reason == ReadOnlyOpen::Reason::FileNotWritable     ? "OpenedReadOnlyFile"
                      : decision.reason == ReadOnlyOpen::Reason::FolderNotWritable ? "OpenedReadOnlyFolder"
                                                                                   : "OpenedReadOnly";
    QString note = Localizer::text(why);
    if (decision.mode == ReadOnlyOpen::Mode::Snapshot)
        note += QLatin1Char(' ') + Localizer::text("ReadOnlySnapshot");
    return note;
}

bool OpenFileController::isOpening() const
{
    return m_openId != 0;
}

bool OpenFileController::isRunning() const
{
    return m_openId != 0 || m_commitId != 0;
}

bool OpenFileController::hasOpenTransaction() const
{
    return m_transactionOpen;
}

void OpenFileController::setTransactionOpen(bool open)
{
    m_transactionOpen = open;
}

bool OpenFileController::isCommitting() const
{
    return m_commitId != 0;
}

OpenFileController::Settling OpenFileController::settleOpenTransaction(Prompter& prompter, QWidget* parent)
{
    if (isCommitting())
        return Settling::Committing;  // asked already: its end is awaited
    if (!m_transactionOpen)
        return Settling::Settled;
    switch (prompter.askAboutOpenTransaction(parent)) {
    case Prompter::OpenTransactionChoice::Stay:
        return Settling::Stay;
    case Prompter::OpenTransactionChoice::RollBack:
        return Settling::Settled;  // letting the file go rolls it back
    case Prompter::OpenTransactionChoice::Commit:
        break;
    }
    // Another program reading the file makes a commit wait for it: the window goes on meanwhile.
    m_commitId = m_worker->commitTransaction();
    m_messages->show(Localizer::text("StatusCommitting"));
    emit activityChanged();
    return Settling::Committing;
}

void OpenFileController::onTransactionCommitted(ExecutionId id, int code, const QString& message)
{
    if (id != m_commitId)
        return;
    m_commitId = {};
    const bool committed = code == SQLITE_OK;
    if (committed) {
        m_transactionOpen = false;
        m_messages->show(QString());
    } else {
        m_messages->show(Localizer::text("CommitFailed").arg(FailureText::of(code, message)), true);
    }
    emit activityChanged();
    emit transactionSettled(committed);
}
