#include "workspace/SessionStore.h"

#include "util/FileSaver.h"
#include "util/Localizer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QStandardPaths>

namespace {

constexpr int kMostSessions = 9;
const QString kSessionFile = QStringLiteral("session.json");
const QString kTableLooksFile = QStringLiteral("tables.json");

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray fromBase64(const QJsonValue& value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// The file's JSON, or nothing when it is missing; a file that is no JSON object is `damaged`.
std::optional<QJsonObject> readObject(const QString& path, bool& damaged)
{
    damaged = false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        damaged = true;
        return std::nullopt;
    }
    return document.object();
}

}  // namespace

SessionStore::SessionStore(const QString& folder, QObject* parent)
    : QObject(parent), m_saver(new FileSaver(QStringLiteral("WorkspaceWriter"), this))
{
    const QString base = folder.isEmpty()
                             ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("workspace"))
                             : folder;
    claim(base);
    connect(m_saver, &FileSaver::written, this, [this](const QString& path, bool ok, const QString& reason) {
        // Said once: the next writes most likely fail for the same reason.
        if (!ok && !std::exchange(m_saveFailureSaid, true))
            note(Localizer::text("WorkspaceNotSaved").arg(QDir::toNativeSeparators(path), reason));
    });
}

SessionStore::~SessionStore()
{
    m_saver->waitUntilWritten();
}

void SessionStore::claim(const QString& base)
{
    for (int number = 1; number <= kMostSessions; ++number) {
        const QString folder = number == 1 ? base : base + QStringLiteral("-%1").arg(number);
        QDir().mkpath(folder);
        auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("session.lock")));
        // A lock left by a process that is gone is taken over at once.
        if (lock->tryLock(0)) {
            m_folder = folder;
            m_number = number;
            m_lock = std::move(lock);
            if (number > 1)
                note(Localizer::text("WorkspaceOfItsOwn").arg(number));
            return;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // Not held by anyone: the folder cannot be written. The program works all the same.
            m_folder = base;
            m_saveFailureSaid = true;
            note(Localizer::text("WorkspaceNotSaved").arg(QDir::toNativeSeparators(folder), Localizer::text("FolderNotWritable")));
            return;
        }
    }
    // Every session is held: this one is kept all the same, in the last folder.
    m_folder = base + QStringLiteral("-%1").arg(kMostSessions);
    m_number = kMostSessions;
    note(Localizer::text("WorkspaceOfItsOwn").arg(kMostSessions));
}

QString SessionStore::folder() const
{
    return m_folder;
}

int SessionStore::sessionNumber() const
{
    return m_number;
}

QString SessionStore::pathOf(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

QString SessionStore::tabPath(const QString& id) const
{
    return QDir(m_folder).filePath(QStringLiteral("tabs/") + id + QStringLiteral(".sql"));
}

QJsonObject SessionStore::tabToJson(const TabState& tab)
{
    return {{QStringLiteral("id"), tab.id},         {QStringLiteral("title"), tab.title},
            {QStringLiteral("named"), tab.named},   {QStringLiteral("sqlFile"), tab.sqlFile},
            {QStringLiteral("cursor"), tab.cursor}, {QStringLiteral("anchor"), tab.anchor},
            {QStringLiteral("scroll"), tab.scroll}};
}

TabState SessionStore::tabFromJson(const QJsonObject& object)
{
    TabState tab;
    tab.id = object.value(QStringLiteral("id")).toString();
    tab.title = object.value(QStringLiteral("title")).toString();
    tab.named = object.value(QStringLiteral("named")).toBool();
    tab.sqlFile = object.value(QStringLiteral("sqlFile")).toString();
    tab.cursor = object.value(QStringLiteral("cursor")).toInt();
    tab.anchor = object.value(QStringLiteral("anchor")).toInt();
    tab.scroll = object.value(QStringLiteral("scroll")).toInt();
    return tab;
}

SessionStore::Session SessionStore::load()
{
    Session session;
    bool damaged = false;
    const QString path = pathOf(kSessionFile);
    const std::optional<QJsonObject> read = readObject(path, damaged);
    if (damaged) {
        // Kept for whoever wants to look at it; the next save starts afresh.
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(path, aside);
        note(Localizer::text("WorkspaceDamaged").arg(QDir::toNativeSeparators(aside)));
    }
    if (!read)
        return session;
    const QJsonObject& root = *read;
    session.selectedFile = root.value(QStringLiteral("selectedFile")).toString();
    session.windowGeometry = fromBase64(root.value(QStringLiteral("geometry")));
    session.windowState = fromBase64(root.value(QStringLiteral("state")));
    const QJsonObject splitters = root.value(QStringLiteral("splitters")).toObject();
    for (auto it = splitters.begin(); it != splitters.end(); ++it)
        session.splitters.insert(it.key(), fromBase64(it.value()));
    for (const QJsonValue value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject object = value.toObject();
        FileTabs tabs;
        tabs.file = object.value(QStringLiteral("file")).toString();
        tabs.current = object.value(QStringLiteral("current")).toInt();
        tabs.table = object.value(QStringLiteral("table")).toString();
        for (const QJsonValue tab : object.value(QStringLiteral("tabs")).toArray()) {
            const TabState state = tabFromJson(tab.toObject());
            if (!state.id.isEmpty())
                tabs.tabs.append(state);
        }
        session.files.append(tabs);  // an empty path: the tabs of no file
    }
    for (const QJsonValue tab : root.value(QStringLiteral("closed")).toArray()) {
        const TabState state = tabFromJson(tab.toObject());
        if (!state.id.isEmpty())
            session.closedTabs.append(state);
    }
    for (const QJsonValue value : root.value(QStringLiteral("attached")).toArray()) {
        const QJsonObject object = value.toObject();
        QList<AttachedFiles::Attachment> attachments;
        for (const QJsonValue attachment : object.value(QStringLiteral("files")).toArray()) {
            const QJsonObject file = attachment.toObject();
            attachments.append({file.value(QStringLiteral("schema")).toString(), file.value(QStringLiteral("path")).toString()});
        }
        session.attachments.append({object.value(QStringLiteral("file")).toString(), attachments});
    }
    return session;
}

void SessionStore::save(const Session& session)
{
    QJsonObject splitters;
    for (auto it = session.splitters.begin(); it != session.splitters.end(); ++it)
        splitters.insert(it.key(), base64(it.value()));
    QJsonArray files;
    for (const FileTabs& file : session.files) {
        QJsonArray tabs;
        for (const TabState& tab : file.tabs)
            tabs.append(tabToJson(tab));
        files.append(QJsonObject{{QStringLiteral("file"), file.file},
                                 {QStringLiteral("current"), file.current},
                                 {QStringLiteral("table"), file.table},
                                 {QStringLiteral("tabs"), tabs}});
    }
    QJsonArray closed;
    for (const TabState& tab : session.closedTabs)
        closed.append(tabToJson(tab));
    QJsonArray attached;
    for (const auto& [file, attachments] : session.attachments) {
        QJsonArray files;
        for (const AttachedFiles::Attachment& attachment : attachments)
            files.append(QJsonObject{{QStringLiteral("schema"), attachment.schema}, {QStringLiteral("path"), attachment.path}});
        attached.append(QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("files"), files}});
    }
    QJsonObject root{{QStringLiteral("version"), 1},
                           {QStringLiteral("selectedFile"), session.selectedFile},
                           {QStringLiteral("geometry"), base64(session.windowGeometry)},
                           {QStringLiteral("state"), base64(session.windowState)},
                           {QStringLiteral("splitters"), splitters},
                           {QStringLiteral("files"), files},
                           {QStringLiteral("closed"), closed}};
    if (!attached.isEmpty())
        root.insert(QStringLiteral("attached"), attached);
    m_saver->save(pathOf(kSessionFile), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QString SessionStore::tabText(const QString& id) const
{
    QFile file(tabPath(id));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void SessionStore::saveTabText(const QString& id, const QString& text)
{
    m_saver->saveText(tabPath(id), text);
}

void SessionStore::forgetTabText(const QString& id)
{
    m_saver->remove(tabPath(id));
}

QString SessionStore::newTabId()
{
    if (m_tabIdSeed == 0)
        m_tabIdSeed = QDateTime::currentMSecsSinceEpoch();
    QString id;
    do {
        id = QString::number(m_tabIdSeed++, 36);
    } while (QFileInfo::exists(tabPath(id)));
    return id;
}

QString SessionStore::lookKey(const QString& file, const QString& table)
{
    // No path holds a NUL, so the two are told apart whatever the table's name holds.
    return file + QChar(u'\0') + table;
}

std::optional<SessionStore::TableLook> SessionStore::tableLook(const QString& file, const QString& table)
{
    loadTableLooks();
    const auto found = m_looks.constFind(lookKey(file, table));
    if (found == m_looks.constEnd())
        return std::nullopt;
    return *found;
}

void SessionStore::rememberTableLook(const QString& file, const QString& table, const TableLook& look)
{
    loadTableLooks();
    const QString key = lookKey(file, table);
    const auto found = m_looks.constFind(key);
    if (found != m_looks.constEnd() && *found == look && !m_lookOrder.isEmpty() && m_lookOrder.constLast() == key)
        return;
    m_looks.insert(key, look);
    m_lookOrder.removeOne(key);
    m_lookOrder.append(key);
    while (m_lookOrder.size() > kRememberedTables)
        m_looks.remove(m_lookOrder.takeFirst());
    saveTableLooks();
}

void SessionStore::loadTableLooks()
{
    if (m_looksLoaded)
        return;
    m_looksLoaded = true;
    bool damaged = false;
    const std::optional<QJsonObject> read = readObject(pathOf(kTableLooksFile), damaged);
    if (damaged)
        note(Localizer::text("WorkspaceDamaged").arg(QDir::toNativeSeparators(pathOf(kTableLooksFile))));
    if (!read)
        return;
    for (const QJsonValue value : read->value(QStringLiteral("tables")).toArray()) {
        const QJsonObject object = value.toObject();
        TableLook look;
        for (const QJsonValue width : object.value(QStringLiteral("widths")).toArray())
            look.columnWidths.append(width.toInt());
        look.sortColumn = object.value(QStringLiteral("sort")).toInt(-1);
        look.descending = object.value(QStringLiteral("descending")).toBool();
        for (const QJsonValue filter : object.value(QStringLiteral("filters")).toArray())
            look.filters.append(filter.toString());
        look.topRow = object.value(QStringLiteral("top")).toInteger();
        const QString key = lookKey(object.value(QStringLiteral("file")).toString(), object.value(QStringLiteral("table")).toString());
        if (!m_looks.contains(key))
            m_lookOrder.append(key);
        m_looks.insert(key, look);
    }
}

void SessionStore::saveTableLooks()
{
    QJsonArray tables;
    for (const QString& key : std::as_const(m_lookOrder)) {
        const TableLook& look = m_looks[key];
        QJsonArray widths;
        for (const int width : look.columnWidths)
            widths.append(width);
        tables.append(QJsonObject{{QStringLiteral("file"), key.section(QChar(u'\0'), 0, 0)},
                                  {QStringLiteral("table"), key.section(QChar(u'\0'), 1)},
                                  {QStringLiteral("widths"), widths},
                                  {QStringLiteral("sort"), look.sortColumn},
                                  {QStringLiteral("descending"), look.descending},
                                  {QStringLiteral("filters"), QJsonArray::fromStringList(look.filters)},
                                  {QStringLiteral("top"), look.topRow}});
    }
    m_saver->save(pathOf(kTableLooksFile), QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables}}).toJson(QJsonDocument::Compact));
}

void SessionStore::waitUntilWritten()
{
    m_saver->waitUntilWritten();
}

void SessionStore::note(const QString& problem)
{
    if (m_reportedProblems.contains(problem))
        return;
    m_reportedProblems.append(problem);
    m_problems.append(problem);
    emit problemsFound();
}

QStringList SessionStore::takeProblems()
{
    return std::exchange(m_problems, {});
}
