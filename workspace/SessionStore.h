#pragma once

#include "browser/ResultGridController.h"
#include "db/AttachedFiles.h"
#include "workspace/TabState.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <memory>

class FileSaver;
class QLockFile;

// The workspace kept on disk in the application's data folder: every SQL tab's text in a
// file of its own, the session (the tabs of each file, the entry selected, the window's
// layout) and how each table was last looked at. Everything is written in the background,
// each file whole or not at all, so a kill at any moment leaves the last complete write.
// One process keeps one session: a second process at the same time keeps one of its own
// next to it instead of overwriting the first's.
class SessionStore final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRememberedTables = 1000;

    struct Session
    {
        QList<FileTabs> files;
        QString selectedFile;
        QByteArray windowGeometry;
        QByteArray windowState;
        QHash<QString, QByteArray> splitters;  // by the splitter's object name
        QList<TabState> closedTabs;            // the newest last; their texts are kept
        // The files attached to each open file, by its path.
        QList<std::pair<QString, QList<AttachedFiles::Attachment>>> attachments;
    };

    // How a table was last looked at.
    using TableLook = ResultGridController::Look;

    // Claims the session in `folder` (the data folder's "workspace" when empty), or, when
    // another process holds it, the first one of its own that nobody holds.
    explicit SessionStore(const QString& folder = QString(), QObject* parent = nullptr);
    ~SessionStore() override;

    QString folder() const;
    // 1 for the main session; more when another process held it at the start.
    int sessionNumber() const;

    // The session as it was last written. A damaged file is put aside (its name ends in
    // ".damaged") and an empty session comes back; problems() says so.
    Session load();
    void save(const Session& session);

    QString tabText(const QString& id) const;
    void saveTabText(const QString& id, const QString& text);
    void forgetTabText(const QString& id);
    // A name for a new tab's text that no tab of this session has used.
    QString newTabId();

    std::optional<TableLook> tableLook(const QString& file, const QString& table);
    void rememberTableLook(const QString& file, const QString& table, const TableLook& look);

    // Blocks until everything handed over is on disk (at quit, and for tests).
    void waitUntilWritten();
    // What could not be read or written since the last call, each said once.
    QStringList takeProblems();

signals:
    // A write failed; takeProblems() has the text.
    void problemsFound();

private:
    QString pathOf(const QString& name) const;
    QString tabPath(const QString& id) const;
    void claim(const QString& base);
    void loadTableLooks();
    void saveTableLooks();
    void note(const QString& problem);
    static QString lookKey(const QString& file, const QString& table);
    static QJsonObject tabToJson(const TabState& tab);
    static TabState tabFromJson(const QJsonObject& object);

    QString m_folder;
    int m_number = 1;
    std::unique_ptr<QLockFile> m_lock;
    FileSaver* m_saver;  // child
    bool m_looksLoaded = false;
    QHash<QString, TableLook> m_looks;
    QStringList m_lookOrder;  // least recently used first
    QStringList m_problems;
    QStringList m_reportedProblems;
    qint64 m_tabIdSeed = 0;
    bool m_saveFailureSaid = false;
};
