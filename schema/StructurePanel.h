#pragma once

#include "db/RequestId.h"
#include "db/SchemaSnapshot.h"

#include <QObject>
#include <QSet>
#include <QStringList>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QModelIndex;
class QPoint;
class QTreeView;
class SchemaTreeModel;
class SqlWorkerHost;

// The structure panel: a dock (structureDock) with the tree of the open file's schema
// (schemaTree), read whole on the worker whenever the file's names are listed (the file
// opened, a statement that changed the schema, F5, another program's change), and only while
// the panel is shown. A refresh keeps the nodes that were open and the one selected, by name.
// Double-clicking a table or view browses it; the context menu browses, copies the statement
// that made an object, and asks for the changes that others carry out (the signals).
class StructurePanel final : public QObject
{
    Q_OBJECT

public:
    // Docks itself in the window's right area, above `below` when given.
    StructurePanel(SqlWorkerHost* worker, QMainWindow* window, QDockWidget* below = nullptr, QObject* parent = nullptr);
    ~StructurePanel() override;
    Q_DISABLE_COPY_MOVE(StructurePanel)

    QDockWidget* dock() const;
    QTreeView* tree() const;
    SchemaTreeModel* model() const;
    // Shows and hides the panel (View › Structure Panel).
    QAction* toggleAction() const;
    // The context menu's commands, in the menu's order.
    QList<QAction*> contextActions() const;
    QMenu* contextMenu() const;

    // Reads the schema afresh (at once when the panel is shown, else once it is).
    void refresh();
    // No file: the tree empties, and nothing is read until a file is opened.
    void clear();
    // Another file is being opened: the tree empties, and its schema is asked for right behind
    // the opening, so that it comes without waiting for the window to hear the file is open.
    void fileOpening();

    // The commands, on the current node.
    void browseAction();
    void copyCreateStatementAction();

signals:
    // A table or view is to be shown in the grid.
    void browseRequested(const QString& name);
    void createTableRequested();
    void modifyTableRequested(const QString& table);
    void createIndexRequested(const QString& table);
    // `type` is "table", "view", "index" or "trigger".
    void renameRequested(const QString& type, const QString& name);
    void dropRequested(const QString& type, const QString& name);
    // A schema read has been shown in the tree.
    void structureShown();

private:
    void createActions();
    void onFileOpened(ExecutionId id, int code);
    void onStructureRead(ExecutionId id, int code, const QString& message, const SchemaSnapshot& snapshot);
    void onVisibilityChanged(bool visible);
    void onDoubleClicked(const QModelIndex& index);
    void showContextMenu(const QPoint& position);
    void updateActions();
    void restoreTreeState(const QStringList& current);
    // The table or view that the current node is or belongs to.
    QString currentTable() const;
    // "table", "view", "index" or "trigger" for the current node; empty for others.
    QString currentObjectType() const;
    QString currentName() const;

    SqlWorkerHost* m_worker;
    QDockWidget* m_dock;
    QTreeView* m_tree;
    SchemaTreeModel* m_model;
    QMenu* m_menu;
    QAction* m_browse = nullptr;
    QAction* m_createTable = nullptr;
    QAction* m_modifyTable = nullptr;
    QAction* m_createIndex = nullptr;
    QAction* m_rename = nullptr;
    QAction* m_drop = nullptr;
    QAction* m_copyCreate = nullptr;
    ExecutionId m_readId;        // the read on its way; 0: none
    bool m_fileOpen = false;
    bool m_stale = false;        // the schema changed while the panel was hidden
    quint64 m_clearings = 0;     // how often the tree was emptied for another file or none
    QSet<QStringList> m_expanded;  // the nodes open, by their paths
};
