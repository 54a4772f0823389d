#include "browser/HoverTableAppDelegate.h"

#include "browser/NaviListModel.h"
#include "browser/ResultDelegate.h"
#include "db/DB.h"
#include "db/DatabaseFile.h"
#include "db/ReadOnlyOpen.h"
#include "db/RemoteDatabase.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"
#include "util/Prompter.h"
#include "util/ResourceBundle.h"
#include "util/SecurityScope.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTableView>

#include <sqlite3.h>

namespace {

const QString kSampleFileName = QStringLiteral("sample.sqlite3");
const QString kEntryImage = QStringLiteral("connected");
const QString kClusterImage = QStringLiteral("cluster");
const QString kOpenedFilesKey = QStringLiteral("OPENED_FILES");

QString samplePath()
{
    return QDir(MiscTool::getAppDocumentFolder()).filePath(kSampleFileName);
}

QIcon entryIcon(const QString& image)
{
    return QIcon(ResourceBundle::pathForResource(image, QStringLiteral("png")));
}

}  // namespace

HoverTableAppDelegate::HoverTableAppDelegate(Prompter& prompter, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_reopenForWriting(new QAction(Localizer::text("ActionReopenForWriting"), this)),
      m_entryIcon(entryIcon(kEntryImage)), m_clusterIcon(entryIcon(kClusterImage)), m_model(new NaviListModel(this))
{
    m_reopenForWriting->setObjectName(QStringLiteral("actionReopenForWriting"));
    m_reopenForWriting->setEnabled(false);
    connect(m_reopenForWriting, &QAction::triggered, this, &HoverTableAppDelegate::reopenForWritingAction);
    copySampleDB();
    m_model->append(sharedIconItem(kSampleFileName, MiscTool::bookmarkForURL(QUrl::fromLocalFile(samplePath()))));
    loadStoredItems();
}

HoverTableAppDelegate::~HoverTableAppDelegate()
{
    // Access to the open file ends with the controller, so begins and ends stay paired.
    if (m_accessBegun)
        SecurityScope::end(m_bookmarkURL);
}

ResultDelegate* HoverTableAppDelegate::resultDelegate() const
{
    return m_resultDelegate;
}

void HoverTableAppDelegate::setResultDelegate(ResultDelegate* resultDelegate)
{
    m_resultDelegate = resultDelegate;
    if (m_resultDelegate)
        connect(m_resultDelegate, &ResultDelegate::fileFailed, this, &HoverTableAppDelegate::onFileFailed);
}

QAction* HoverTableAppDelegate::openItem() const
{
    return m_openItem;
}

void HoverTableAppDelegate::setOpenItem(QAction* item)
{
    m_openItem = item;
}

QAction* HoverTableAppDelegate::closeItem() const
{
    return m_closeItem;
}

void HoverTableAppDelegate::setCloseItem(QAction* item)
{
    m_closeItem = item;
}

QTableView* HoverTableAppDelegate::tableView() const
{
    return m_tableView;
}

void HoverTableAppDelegate::setTableView(QTableView* tableView)
{
    m_tableView = tableView;
    if (!m_tableView)
        return;
    m_tableView->setModel(m_model);
    m_tableView->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_tableView->addAction(m_reopenForWriting);
    // Tab moves on to the next control, as everywhere else; arrows move between entries.
    m_tableView->setTabKeyNavigation(false);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HoverTableAppDelegate::tableViewSelectionDidChange);
}

NaviListModel* HoverTableAppDelegate::model() const
{
    return m_model;
}

QUrl HoverTableAppDelegate::bookmarkURL() const
{
    return m_bookmarkURL;
}

void HoverTableAppDelegate::copySampleDB()
{
    const QString source = ResourceBundle::pathForResource(QStringLiteral("sample"), QStringLiteral("sqlite3"));
    const QString target = samplePath();
    // An existing copy holds the user's own changes and is never replaced.
    if (source.isEmpty() || QFileInfo::exists(target))
        return;
    if (QFile::copy(source, target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

NaviItem HoverTableAppDelegate::getNaviItem(const QString& name, const QString& image, const QByteArray& bookmark)
{
    return {entryIcon(image), Localizer::text(name), bookmark, std::nullopt};
}

NaviItem HoverTableAppDelegate::sharedIconItem(const QString& name, const QByteArray& bookmark) const
{
    return {m_entryIcon, Localizer::text(name), bookmark, std::nullopt};
}

bool HoverTableAppDelegate::hasItem(const QString& fileName) const
{
    return m_model->containsName(fileName);
}

void HoverTableAppDelegate::save2UserDefaults() const
{
    QVariantList records;
    for (const NaviItem& item : m_model->items()) {
        QVariantMap record{{kNameKey, item.name}};
        if (item.isRemote())
            record.insert(kAddressKey, item.address);
        else if (!item.bookmark.isNull())
            record.insert(kFilePath, item.bookmark);
        if (item.readOnly)
            record.insert(kReadOnlyKey, true);
        records.append(record);
    }
    QSettings settings;
    settings.setValue(kOpenedFilesKey, records);
    settings.sync();
}

void HoverTableAppDelegate::loadStoredItems()
{
    // Elements that are not records with a name are passed over; the stored
    // copy of the sample's entry is too, since the sample is listed already.
    // Linear in the entries: the name test is a hash look-up. The entries' files are looked
    // at only when their rows are shown.
    const QSettings settings;
    m_firstStart = !settings.contains(kOpenedFilesKey);
    const QVariantList records = settings.value(kOpenedFilesKey).toList();
    for (const QVariant& element : records) {
        const QVariantMap record = element.toMap();
        const QString name = record.value(kNameKey).toString();
        if (name.isEmpty() || hasItem(name))
            continue;
        if (const QString address = record.value(kAddressKey).toString(); !address.isEmpty()) {
            m_model->append(remoteItem(name, address));
            continue;
        }
        const QVariant bookmark = record.value(kFilePath);
        NaviItem item = sharedIconItem(name, bookmark.isValid() ? bookmark.toByteArray() : QByteArray());
        item.readOnly = record.value(kReadOnlyKey).toBool();
        m_model->append(item);
    }
}

void HoverTableAppDelegate::openAction()
{
    if (const std::optional<QString> chosen = m_prompter.chooseFile(dialogParent()))
        openChosen(*chosen, false);
}

void HoverTableAppDelegate::openReadOnlyAction()
{
    if (const std::optional<QString> chosen = m_prompter.chooseFile(dialogParent()))
        openChosen(*chosen, true);
}

void HoverTableAppDelegate::openChosen(const QString& path, bool readOnly)
{
    const QFileInfo info(path);
    // The file opened is the file shown: a file listed already is selected again.
    int row = m_model->rowOfPath(info.canonicalFilePath());
    if (row < 0) {
        if (hasItem(info.fileName())) {
            m_prompter.inform(dialogParent(), Localizer::text("AlreadyOpenedAlert"), Localizer::text("AlreadyOpenedInfo"));
            return;
        }
        row = addEntry(path, readOnly);
        save2UserDefaults();
    } else if (readOnly) {
        markReadOnly(row);
    }
    if (m_tableView)
        m_tableView->selectRow(row);  // the selection connects to it
}

void HoverTableAppDelegate::markReadOnly(int row)
{
    if (m_model->items().at(row).readOnly)
        return;
    m_model->setReadOnly(row, true);
    save2UserDefaults();
    if (row == m_connectedRow && row == selectedRow())
        reopenConnected();
}

void HoverTableAppDelegate::reopenForWritingAction()
{
    const int row = selectedRow();
    if (row < 0 || !m_model->isReadOnly(row))
        return;
    m_model->setReadOnly(row, false);
    save2UserDefaults();
    if (row == m_connectedRow)
        reopenConnected();
}

void HoverTableAppDelegate::reopenConnected()
{
    // A transaction the console left open is settled first, as when another entry is selected.
    whenSettled([this] { naviItemSelectAction(); }, {});
}

QAction* HoverTableAppDelegate::reopenForWritingItem() const
{
    return m_reopenForWriting;
}

void HoverTableAppDelegate::updateReopenItem()
{
    m_reopenForWriting->setEnabled(m_model->isReadOnly(selectedRow()));
}

void HoverTableAppDelegate::selectSampleOnFirstStart()
{
    if (!m_firstStart || !m_tableView || m_model->rowCount() == 0)
        return;
    // The console stays empty, so that its placeholder says what to do.
    if (m_resultDelegate)
        m_resultDelegate->leaveConsoleEmptyOnce();
    m_tableView->selectRow(0);
}

bool HoverTableAppDelegate::selectFile(const QString& path)
{
    const int row = m_model->rowOfPath(path);
    if (row < 0 || !m_tableView)
        return false;
    m_tableView->selectRow(row);
    return true;
}

bool HoverTableAppDelegate::isFirstStart() const
{
    return m_firstStart;
}

void HoverTableAppDelegate::openFiles(const QStringList& paths)
{
    openPaths(paths, false);
}

void HoverTableAppDelegate::openFilesReadOnly(const QStringList& paths)
{
    openPaths(paths, true);
}

void HoverTableAppDelegate::openPaths(const QStringList& paths, bool readOnly)
{
    QStringList problems;
    QStringList addressProblems;  // said on the message line, as the connect dialog says them
    int last = -1;
    bool added = false;
    for (const QString& path : paths) {
        if (RemoteDatabase::isRemoteAddress(path.trimmed())) {
            QString whyNot;
            const int row = addressRow(path.trimmed(), whyNot, added);
            if (row < 0)
                addressProblems.append(whyNot);
            else
                last = row;
            continue;
        }
        const QFileInfo info(path);
        // Only files that are there: nothing is created for a name that is not.
        if (DatabaseFile::entryAt(path) != DatabaseFile::Entry::File) {
            problems.append(notAFileText(path));
            continue;
        }
        int row = m_model->rowOfPath(info.canonicalFilePath());
        if (row < 0) {
            if (hasItem(info.fileName())) {
                problems.append(Localizer::text("NameAlreadyListed").arg(QDir::toNativeSeparators(path)));
                continue;
            }
            row = addEntry(info.absoluteFilePath(), readOnly);
            added = true;
        } else if (readOnly && !m_model->items().at(row).readOnly) {
            m_model->setReadOnly(row, true);
            added = true;
            if (row == m_connectedRow && row == selectedRow())
                reopenConnected();
        }
        last = row;
    }
    if (added)
        save2UserDefaults();
    if (last >= 0 && m_tableView)
        m_tableView->selectRow(last);  // the selection connects to it
    if (!addressProblems.isEmpty() && m_resultDelegate)
        m_resultDelegate->reportFileProblem(addressProblems.join(QLatin1Char(' ')));
    if (!problems.isEmpty())
        m_prompter.inform(dialogParent(), Localizer::text("FilesNotOpened"), problems.join(QLatin1Char('\n')));
}

void HoverTableAppDelegate::newDatabaseAction()
{
    const std::optional<QString> chosen = m_prompter.chooseNewDatabaseFile(dialogParent());
    if (!chosen)
        return;
    if (hasItem(QFileInfo(*chosen).fileName())) {
        m_prompter.inform(dialogParent(), Localizer::text("AlreadyOpenedAlert"), Localizer::text("AlreadyOpenedInfo"));
        return;
    }
    QString message;
    if (!DatabaseFile::create(*chosen, message)) {
        m_prompter.inform(dialogParent(), Localizer::text("NewDatabaseFailed"), message);
        return;
    }
    const int row = addEntry(*chosen);
    save2UserDefaults();
    if (m_tableView)
        m_tableView->selectRow(row);
}

bool HoverTableAppDelegate::openAddress(const QString& address)
{
    QString whyNot;
    bool added = false;
    const int row = addressRow(address.trimmed(), whyNot, added);
    if (row < 0) {
        if (m_resultDelegate)
            m_resultDelegate->reportFileProblem(whyNot);
        return false;
    }
    if (added)
        save2UserDefaults();
    if (m_tableView)
        m_tableView->selectRow(row);  // the selection connects to it
    return true;
}

int HoverTableAppDelegate::addressRow(const QString& address, QString& whyNot, bool& added)
{
    if (const int listed = m_model->rowOfPath(address); listed >= 0)
        return listed;
    // Making the database only reads the address: nothing connects before it is selected.
    const std::unique_ptr<RemoteDatabase> database = RemoteDatabase::open(address, whyNot);
    if (!database)
        return -1;
    const QString name = database->displayName();
    if (hasItem(name)) {
        // The same database through the same first node, the other nodes named otherwise.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->isRemote(row) && m_model->items().at(row).name == name)
                return row;
        }
        whyNot = Localizer::text("NameAlreadyListed").arg(address);
        return -1;
    }
    m_model->append(remoteItem(name, address));
    added = true;
    return int(m_model->items().size()) - 1;
}

NaviItem HoverTableAppDelegate::remoteItem(const QString& name, const QString& address) const
{
    NaviItem item{m_clusterIcon, name, QByteArray(), std::nullopt};
    item.address = address;
    return item;
}

int HoverTableAppDelegate::addEntry(const QString& path, bool readOnly)
{
    NaviItem item = sharedIconItem(QFileInfo(path).fileName(), MiscTool::bookmarkForURL(QUrl::fromLocalFile(path)));
    item.readOnly = readOnly;
    m_model->append(item);
    return int(m_model->items().size()) - 1;
}

void HoverTableAppDelegate::closeAction()
{
    const int row = selectedRow();
    if (row < 0) {
        m_prompter.inform(dialogParent(), Localizer::text("NoSelectAlert"), Localizer::text("NeedSelectInfo"));
        return;
    }
    if (!m_prompter.confirm(dialogParent(), Localizer::text("CloseConfirm"), Localizer::text("CloseInfo"),
                            Localizer::text("OK"), Localizer::text("Cancel")))
        return;
    // Found again by its file once the commit is done: the list may have changed meanwhile.
    whenSettled(
        [this, path = m_model->pathOf(row), row] {
            const int now = path.isEmpty() ? row : m_model->rowOfPath(path);
            if (now < 0 || now >= m_model->items().size())
                return;
            closeDB();
            // Without this the view would move the selection to a neighbour and connect to it.
            m_tableView->selectionModel()->clear();
            m_connectedRow = -1;
            m_model->remove(now);
            save2UserDefaults();
        },
        {});
}

void HoverTableAppDelegate::whenSettled(const std::function<void()>& next, const std::function<void()>& otherwise)
{
    if (m_awaitingCommit)
        return;  // the step that waits already goes on from where things are when it ends
    const ResultDelegate::Settling settling =
        m_resultDelegate ? m_resultDelegate->settleOpenTransaction(m_prompter, dialogParent()) : ResultDelegate::Settling::Settled;
    switch (settling) {
    case ResultDelegate::Settling::Settled:
        next();
        return;
    case ResultDelegate::Settling::Stay:
        if (otherwise)
            otherwise();
        return;
    case ResultDelegate::Settling::Committing:
        break;
    }
    m_awaitingCommit = true;
    connect(
        m_resultDelegate, &ResultDelegate::transactionSettled, this,
        [this, next, otherwise](bool committed) {
            m_awaitingCommit = false;
            if (committed)
                next();
            else if (otherwise)
                otherwise();
        },
        Qt::SingleShotConnection);
}

QString HoverTableAppDelegate::notAFileText(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (DatabaseFile::entryAt(path)) {
    case DatabaseFile::Entry::Folder:
        return Localizer::text("PathIsFolder").arg(shown);
    case DatabaseFile::Entry::Pipe:
        return Localizer::text("PathIsPipe").arg(shown);
    case DatabaseFile::Entry::SymlinkLoop:
        return Localizer::text("PathIsSymlinkLoop").arg(shown);
    case DatabaseFile::Entry::Socket:
    case DatabaseFile::Entry::Device:
    case DatabaseFile::Entry::Other:
        return Localizer::text("PathIsSpecial").arg(shown);
    case DatabaseFile::Entry::Nothing:
    case DatabaseFile::Entry::File:
        break;
    }
    return Localizer::text("NoSuchFile").arg(shown);
}

void HoverTableAppDelegate::tableViewSelectionDidChange()
{
    if (m_restoringSelection)
        return;
    const int row = selectedRow();
    updateReopenItem();
    const auto connectSelected = [this] {
        const int selected = selectedRow();
        m_model->setBoldRow(selected);
        if (selected >= 0)
            naviItemSelectAction();
    };
    if (row < 0 || m_connectedRow < 0 || row == m_connectedRow) {
        if (!m_awaitingCommit)
            connectSelected();
        return;
    }
    // Leaving a file with a transaction open asks first; staying, or a commit that fails,
    // puts the selection back. While the commit runs the window goes on, and the entry
    // selected when it ends is the one opened.
    whenSettled(connectSelected, [this] {
        // Put back once the view is done: a key press selects again after this returns.
        m_restoringSelection = true;
        QMetaObject::invokeMethod(this, &HoverTableAppDelegate::restoreConnectedSelection, Qt::QueuedConnection);
    });
}

void HoverTableAppDelegate::restoreConnectedSelection()
{
    if (m_connectedRow >= 0 && m_tableView)
        m_tableView->selectRow(m_connectedRow);
    m_restoringSelection = false;
}

void HoverTableAppDelegate::naviItemSelectAction()
{
    if (selectedRow() < 0)
        return;
    closeDB();
    m_connectedRow = selectedRow();
    // The result controller lists the file's tables and shows the first once its worker has
    // opened the file: the window never waits for that.
    if (openDB() != SQLITE_OK)
        qWarning().noquote() << QStringLiteral("Database open failed.");
}

int HoverTableAppDelegate::openDB()
{
    const int row = selectedRow();
    if (row < 0)
        return SQLITE_CANTOPEN;
    if (m_model->isRemote(row))
        return openRemote(row);
    const QByteArray bookmark = m_model->items().at(row).bookmark;
    m_bookmarkURL = MiscTool::urlForBookmark(bookmark);
    // What is there now, not what was there when the list was shown.
    m_model->recheck(row);
    const DatabaseFile::State state = m_model->stateOf(row);
    // A file that cannot be found or read is a failed open, not an empty database in its place.
    if (m_bookmarkURL.isEmpty() || state != DatabaseFile::State::Database) {
        reportProblem(row, state);
        return state == DatabaseFile::State::NotADatabase ? SQLITE_NOTADB : SQLITE_CANTOPEN;
    }
    m_accessBegun = SecurityScope::begin(m_bookmarkURL);
    const QString path = m_bookmarkURL.toLocalFile();
    // Read-only, asked for or because the user cannot write there: every connection to the
    // file opens it so, and nothing is created beside it.
    const ReadOnlyOpen::Decision decision = ReadOnlyOpen::decide(path, m_model->items().at(row).readOnly);
    m_model->setOpenedReadOnly(row, decision.reason);
    updateReopenItem();
    if (!decision.refusal.isEmpty()) {
        if (m_resultDelegate)
            m_resultDelegate->reportFileProblem(decision.refusal);
        return SQLITE_CANTOPEN;
    }
    ReadOnlyOpen::remember(path, decision);
    // DB's connection follows the selection, for DB's own callers (the table stores and
    // whoever asks DB for the open file); the browser reads nothing through it. The rows
    // and the console run on the worker, over a connection of its own to the file.
    const int result = DB::openDB(path);
    if (result == SQLITE_OK && m_resultDelegate)
        m_resultDelegate->openFile(path);
    if (result == SQLITE_OK)
        emit openFileChanged(m_model->items().at(row).name, path);
    return result;
}

int HoverTableAppDelegate::openRemote(int row)
{
    // No file: no access to begin, no read-only decision, and DB's own connection stays
    // closed. The worker connects to the database and lists its tables.
    m_bookmarkURL.clear();
    updateReopenItem();
    const QString address = m_model->pathOf(row);
    if (m_resultDelegate)
        m_resultDelegate->openFile(address);
    emit openFileChanged(m_model->items().at(row).name, address);
    return SQLITE_OK;
}

void HoverTableAppDelegate::reportProblem(int row, DatabaseFile::State state)
{
    if (!m_resultDelegate)
        return;
    const QString path = m_model->pathOf(row);
    const QString where = path.isEmpty() ? m_model->items().at(row).name : QDir::toNativeSeparators(path);
    if (state == DatabaseFile::State::NotAFile && !path.isEmpty()) {
        m_resultDelegate->reportFileProblem(notAFileText(path));
        return;
    }
    const QString problem = NaviListModel::problemText(state);
    m_resultDelegate->reportFileProblem(where + QStringLiteral(": ") +
                                        (problem.isEmpty() ? NaviListModel::problemText(DatabaseFile::State::Missing) : problem));
}

void HoverTableAppDelegate::closeDB()
{
    // One way out for the file, whatever the reason: its access ends, the worker lets it go
    // (stopping what runs), the views are emptied, and the connection is closed.
    if (m_accessBegun) {
        SecurityScope::end(m_bookmarkURL);
        m_accessBegun = false;
    }
    if (m_resultDelegate)
        m_resultDelegate->closeFile();
    if (DB::closeDB() != SQLITE_OK)
        qWarning().noquote() << QStringLiteral("Database close failed.");
    if (!m_bookmarkURL.isEmpty())
        ReadOnlyOpen::forget(m_bookmarkURL.toLocalFile());
    emit openFileChanged(QString(), QString());
}

void HoverTableAppDelegate::onFileFailed(const QString& path)
{
    m_model->recheck(m_model->rowOfPath(path));
}

void HoverTableAppDelegate::execAction()
{
    if (m_resultDelegate)
        m_resultDelegate->execAction();
}

void HoverTableAppDelegate::clearAction()
{
    if (m_resultDelegate)
        m_resultDelegate->clearAction();
}

int HoverTableAppDelegate::selectedRow() const
{
    if (!m_tableView || !m_tableView->selectionModel())
        return -1;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QWidget* HoverTableAppDelegate::dialogParent() const
{
    return m_tableView ? m_tableView->window() : nullptr;
}
