#pragma once

#include "browser/NaviItem.h"
#include "db/DatabaseFile.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class NaviListModel;
class Prompter;
class QAction;
class QTableView;
class ResultDelegate;

// Owns the navigation list of opened database files: builds it at start
// (the sample first, then the files remembered from the last run), adds and
// closes entries, stores the list after every change, and connects to the
// selected entry's file.
class HoverTableAppDelegate final : public QObject
{
    Q_OBJECT

public:
    // Builds the list; the views are handed over afterwards.
    explicit HoverTableAppDelegate(Prompter& prompter, QObject* parent = nullptr);
    ~HoverTableAppDelegate() override;

    ResultDelegate* resultDelegate() const;
    void setResultDelegate(ResultDelegate* resultDelegate);
    QAction* openItem() const;
    void setOpenItem(QAction* item);
    QAction* closeItem() const;
    void setCloseItem(QAction* item);
    QTableView* tableView() const;
    void setTableView(QTableView* tableView);  // gives the view this controller's model

    NaviListModel* model() const;
    QUrl bookmarkURL() const;  // the location of the file opened last

    // Copies the sample database into the documents folder unless it is there.
    static void copySampleDB();
    static NaviItem getNaviItem(const QString& name, const QString& image, const QByteArray& bookmark);
    bool hasItem(const QString& fileName) const;
    void save2UserDefaults() const;

    void openAction();
    // Opens a file read-only: nothing is written to it or its folder (see ReadOnlyOpen).
    void openReadOnlyAction();
    // Opens the selected entry's file again for reading and writing.
    void reopenForWritingAction();
    // The navigation list's context menu: Reopen for Writing, enabled for an entry open read-only.
    QAction* reopenForWritingItem() const;
    void closeAction();
    // Adds the files that are not listed yet (a file found in the list is not added again)
    // and selects the last one: from the command line, or dropped on the window. A name that
    // is not an existing file is said, and nothing is created for it.
    void openFiles(const QStringList& paths);
    // The same, each file opened read-only (the command line's --read-only).
    void openFilesReadOnly(const QStringList& paths);
    // On the first start (no list remembered) selects the sample, so that a new user sees a
    // file and its first table at once.
    void selectSampleOnFirstStart();
    // Lists a database reached over the network (dqlite://host:port[,host:port...]/name) and
    // selects it, as opening a file does; one listed already is selected again. An address
    // that cannot be read is said on the message line (false).
    bool openAddress(const QString& address);
    // Selects the entry of the file at path, as a click does; false when none is listed.
    bool selectFile(const QString& path);
    bool isFirstStart() const;
    // Makes an empty database where the user chooses, lists it and selects it.
    void newDatabaseAction();

    void tableViewSelectionDidChange();
    void naviItemSelectAction();
    int openDB();
    void closeDB();

    void execAction();
    void clearAction();

signals:
    // The file now open, by its entry's name and its path; both empty when none is.
    void openFileChanged(const QString& name, const QString& path);

private:
    int addEntry(const QString& path, bool readOnly = false);  // returns its row
    // The row of the network database at `address`, listed now (`added`) if it was not;
    // -1 with the reason when the address cannot be read or its name is taken.
    int addressRow(const QString& address, QString& whyNot, bool& added);
    NaviItem remoteItem(const QString& name, const QString& address) const;
    int openRemote(int row);
    void openPaths(const QStringList& paths, bool readOnly);
    void openChosen(const QString& path, bool readOnly);
    // The entry is to open read-only: its file is opened again so when it is the one open.
    void markReadOnly(int row);
    void reopenConnected();
    void updateReopenItem();
    // An entry with the icon every entry shares: one image in memory, however long the list.
    NaviItem sharedIconItem(const QString& name, const QByteArray& bookmark) const;
    void reportProblem(int row, DatabaseFile::State state);
    void onFileFailed(const QString& path);
    void loadStoredItems();
    void restoreConnectedSelection();
    int selectedRow() const;
    QWidget* dialogParent() const;
    // Runs `next` once a transaction the console left open is settled: at once when there is
    // none or it is to be rolled back, when its commit has ended well if it is committed.
    // `otherwise` runs when the user stays or the commit fails.
    void whenSettled(const std::function<void()>& next, const std::function<void()>& otherwise);
    // Why a path given to open is not opened, naming what is there.
    static QString notAFileText(const QString& path);

    Prompter& m_prompter;
    QPointer<ResultDelegate> m_resultDelegate;
    QPointer<QAction> m_openItem;
    QPointer<QAction> m_closeItem;
    QPointer<QTableView> m_tableView;
    QAction* m_reopenForWriting;  // child of this controller
    const QIcon m_entryIcon;
    const QIcon m_clusterIcon;  // every network database's entry
    NaviListModel* m_model;  // child of this controller
    QUrl m_bookmarkURL;
    bool m_accessBegun = false;
    int m_connectedRow = -1;  // the entry whose file is connected; -1: none
    bool m_restoringSelection = false;
    bool m_awaitingCommit = false;  // a step waits for the commit to end
    bool m_firstStart = false;      // no list was remembered when this one was built
};
