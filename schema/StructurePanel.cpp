#include "schema/StructurePanel.h"

#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "schema/SchemaTreeModel.h"
#include "util/Localizer.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

#include <sqlite3.h>

namespace {

using NodeKind = SchemaTreeModel::NodeKind;

// The rows measured for the width of the names' column, from those on screen outwards.
constexpr int kMeasuredRows = 200;

// A file shown anew opens its list of tables.
const QSet<QStringList> kExpandedAtFirst{QStringList{QStringLiteral("tables")}};

}  // namespace

StructurePanel::StructurePanel(SqlWorkerHost* worker, QMainWindow* window, QDockWidget* below, QObject* parent)
    : QObject(parent), m_worker(worker), m_dock(new QDockWidget(Localizer::text("DockStructure"), window)),
      m_tree(new QTreeView(m_dock)), m_model(new SchemaTreeModel(this)), m_menu(new QMenu(m_tree)),
      m_expanded(kExpandedAtFirst)
{
    m_dock->setObjectName(QStringLiteral("structureDock"));
    m_tree->setObjectName(QStringLiteral("schemaTree"));
    m_tree->setModel(m_model);
    // Every row is one line high: the view need not measure thousands of them.
    m_tree->setUniformRowHeights(true);
    m_tree->setHeaderHidden(true);
    m_tree->setAnimated(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setSectionResizeMode(SchemaTreeModel::NameColumn, QHeaderView::ResizeToContents);
    // Names are measured around what is on screen, not through thousands of tables at each change.
    m_tree->header()->setResizeContentsPrecision(kMeasuredRows);
    m_dock->setWidget(m_tree);
    window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    if (below)
        window->splitDockWidget(m_dock, below, Qt::Vertical);
    createActions();

    connect(m_worker->events(), &WorkerEvents::fileOpened, this,
            [this](ExecutionId id, int code) { onFileOpened(id, code); });
    connect(m_worker->events(), &WorkerEvents::namesListed, this, [this] {
        m_fileOpen = true;  // listed at last after a lock that kept the file from opening, say
        refresh();
    });
    connect(m_worker->events(), &WorkerEvents::structureRead, this, &StructurePanel::onStructureRead);
    connect(m_dock, &QDockWidget::visibilityChanged, this, &StructurePanel::onVisibilityChanged);
    // Shown again while the window itself is not (yet) on screen: no visibility change comes.
    connect(m_dock->toggleViewAction(), &QAction::toggled, this, &StructurePanel::onVisibilityChanged);
    connect(m_tree, &QTreeView::doubleClicked, this, &StructurePanel::onDoubleClicked);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &StructurePanel::showContextMenu);
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) { m_expanded.insert(m_model->pathOf(index)); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) { m_expanded.remove(m_model->pathOf(index)); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &StructurePanel::updateActions);
    updateActions();
}

StructurePanel::~StructurePanel() = default;

void StructurePanel::createActions()
{
    const auto add = [this](const char* name, const char* textKey) {
        auto* action = new QAction(Localizer::text(textKey), m_tree);
        action->setObjectName(QLatin1StringView(name));
        m_menu->addAction(action);
        return action;
    };
    m_browse = add("structureBrowseAction", "StructureBrowse");
    m_menu->addSeparator();
    m_createTable = add("structureCreateTableAction", "StructureCreateTable");
    m_modifyTable = add("structureModifyTableAction", "StructureModifyTable");
    m_createIndex = add("structureCreateIndexAction", "StructureCreateIndex");
    m_rename = add("structureRenameAction", "StructureRename");
    m_drop = add("structureDropAction", "StructureDrop");
    m_menu->addSeparator();
    m_copyCreate = add("structureCopyCreateAction", "StructureCopyCreate");

    connect(m_browse, &QAction::triggered, this, &StructurePanel::browseAction);
    connect(m_createTable, &QAction::triggered, this, &StructurePanel::createTableRequested);
    connect(m_modifyTable, &QAction::triggered, this, [this] { emit modifyTableRequested(currentTable()); });
    connect(m_createIndex, &QAction::triggered, this, [this] { emit createIndexRequested(currentTable()); });
    connect(m_rename, &QAction::triggered, this, [this] { emit renameRequested(currentObjectType(), currentName()); });
    connect(m_drop, &QAction::triggered, this, [this] { emit dropRequested(currentObjectType(), currentName()); });
    connect(m_copyCreate, &QAction::triggered, this, &StructurePanel::copyCreateStatementAction);

    // The keys work while the tree has the keyboard, and the menu shows them.
    m_browse->setShortcut(QKeySequence(Qt::Key_Return));
    m_copyCreate->setShortcut(QKeySequence::Copy);
    for (QAction* action : {m_browse, m_copyCreate}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_tree->addAction(action);
    }
}

QDockWidget* StructurePanel::dock() const
{
    return m_dock;
}

QTreeView* StructurePanel::tree() const
{
    return m_tree;
}

SchemaTreeModel* StructurePanel::model() const
{
    return m_model;
}

QAction* StructurePanel::toggleAction() const
{
    return m_dock->toggleViewAction();
}

QList<QAction*> StructurePanel::contextActions() const
{
    return {m_browse, m_createTable, m_modifyTable, m_createIndex, m_rename, m_drop, m_copyCreate};
}

QMenu* StructurePanel::contextMenu() const
{
    return m_menu;
}

void StructurePanel::refresh()
{
    if (!m_fileOpen)
        return;
    // A hidden panel reads nothing: the schema of thousands of tables is read when it shows.
    if (m_dock->isHidden()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_readId = m_worker->readStructure();
}

void StructurePanel::clear()
{
    ++m_clearings;
    m_fileOpen = false;
    m_stale = false;
    m_readId = {};
    m_expanded = kExpandedAtFirst;
    m_model->clear();
    updateActions();
}

void StructurePanel::fileOpening()
{
    clear();
    // Asked for once the opening itself is on its way to the worker, which serves both in turn;
    // not when the file was let go meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, clearing = m_clearings] {
            if (clearing != m_clearings)
                return;
            m_fileOpen = true;
            refresh();
        },
        Qt::QueuedConnection);
}

void StructurePanel::onFileOpened(ExecutionId, int code)
{
    if (code != SQLITE_OK)
        return;
    m_fileOpen = true;
    if (m_readId == 0)  // not asked for with the opening
        refresh();
}

void StructurePanel::onStructureRead(ExecutionId id, int code, const QString&, const SchemaSnapshot& snapshot)
{
    if (id != m_readId)
        return;  // of a file let go since, or a newer read comes
    m_readId = {};
    // A Stop meant for what ran before reached the read too: it is asked for again.
    if ((code & 0xff) == SQLITE_INTERRUPT) {
        m_stale = true;
        refresh();
        return;
    }
    // Another program holds the file, say: the tree stays as it was, the message line says
    // why the names were not read either, and their next listing reads the schema again.
    if (code != SQLITE_OK) {
        m_stale = true;
        return;
    }
    const QStringList current = m_model->pathOf(m_tree->currentIndex());
    const int scrolled = m_tree->verticalScrollBar()->value();
    m_model->setSnapshot(snapshot);
    restoreTreeState(current);
    m_tree->verticalScrollBar()->setValue(scrolled);
    updateActions();
    emit structureShown();
}

void StructurePanel::restoreTreeState(const QStringList& current)
{
    // Paths of nodes gone stay noted: a table dropped and made again opens as it was.
    for (const QStringList& path : std::as_const(m_expanded)) {
        if (const QModelIndex index = m_model->indexOfPath(path); index.isValid())
            m_tree->expand(index);
    }
    QModelIndex found = m_model->indexOfPath(current);
    if (!found.isValid() && current.size() > 2)
        found = m_model->indexOfPath(current.mid(0, 2));  // its column is gone, its table is not
    if (found.isValid())
        m_tree->setCurrentIndex(found);
}

void StructurePanel::onVisibilityChanged(bool visible)
{
    if (visible && m_stale)
        refresh();
}

void StructurePanel::onDoubleClicked(const QModelIndex& index)
{
    const NodeKind kind = SchemaTreeModel::kindOf(index);
    if (kind == NodeKind::Table || kind == NodeKind::View) {
        emit browseRequested(index.data(SchemaTreeModel::NameRole).toString());
        return;
    }
    const QModelIndex first = index.siblingAtColumn(0);
    if (m_model->hasChildren(first))
        m_tree->setExpanded(first, !m_tree->isExpanded(first));
}

void StructurePanel::showContextMenu(const QPoint& position)
{
    if (const QModelIndex index = m_tree->indexAt(position); index.isValid())
        m_tree->setCurrentIndex(index);
    updateActions();
    m_menu->popup(m_tree->viewport()->mapToGlobal(position));
}

void StructurePanel::updateActions()
{
    const QModelIndex current = m_tree->currentIndex();
    const NodeKind kind = SchemaTreeModel::kindOf(current);
    const QString table = currentTable();
    const bool isTable = !table.isEmpty() && m_model->indexOfPath({QStringLiteral("table"), table}).isValid();
    // The schema's changes act on the file's own objects, not on an attached file's.
    const bool ownObject = !current.data(SchemaTreeModel::AttachedRole).toBool();
    m_browse->setEnabled(!table.isEmpty());
    m_createTable->setEnabled(m_model->isLoaded());
    m_modifyTable->setEnabled(isTable && ownObject);
    m_createIndex->setEnabled(isTable && ownObject);
    m_rename->setEnabled(kind == NodeKind::Table && ownObject);
    m_drop->setEnabled(!currentObjectType().isEmpty() && ownObject);
    m_copyCreate->setEnabled(!current.data(SchemaTreeModel::CreateStatementRole).toString().isEmpty());
}

QString StructurePanel::currentTable() const
{
    return m_tree->currentIndex().data(SchemaTreeModel::TableRole).toString();
}

QString StructurePanel::currentObjectType() const
{
    switch (SchemaTreeModel::kindOf(m_tree->currentIndex())) {
    case NodeKind::Table: return QStringLiteral("table");
    case NodeKind::View: return QStringLiteral("view");
    case NodeKind::Index: return QStringLiteral("index");
    case NodeKind::Trigger: return QStringLiteral("trigger");
    default: return {};
    }
}

QString StructurePanel::currentName() const
{
    return m_tree->currentIndex().data(SchemaTreeModel::NameRole).toString();
}

void StructurePanel::browseAction()
{
    if (const QString table = currentTable(); !table.isEmpty())
        emit browseRequested(table);
}

void StructurePanel::copyCreateStatementAction()
{
    const QString statement = m_tree->currentIndex().data(SchemaTreeModel::CreateStatementRole).toString();
    if (!statement.isEmpty())
        QGuiApplication::clipboard()->setText(statement);
}
