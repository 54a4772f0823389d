#include "schema/SchemaTreeModel.h"

#include "schema/SchemaIcons.h"
#include "util/Localizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <algorithm>

namespace {

// A node's internal id: 0 for the four lists, 1 + the list for an object in one, and for a
// child of a table or view, past those, the object's row and its list (tables or views).
constexpr quintptr kFirstObjectId = 1;
constexpr quintptr kFirstChildId = 5;

const QString kMarkSeparator = QStringLiteral(" · ");

const char* const kCategoryKeys[] = {"tables", "views", "indexes", "triggers"};
const char* const kCategoryTexts[] = {"StructureTables", "StructureViews", "StructureIndexes", "StructureTriggers"};

QString indexedColumnsOf(const SchemaSnapshot::Object& object)
{
    QStringList names;
    for (const QString& name : object.indexedColumns)
        names.append(name.isEmpty() ? Localizer::text("StructureIndexExpression") : name);
    return names.join(QStringLiteral(", "));
}

QString foreignTarget(const SchemaSnapshot::Column& column)
{
    return column.foreignColumn.isEmpty() ? column.foreignTable
                                          : QStringLiteral("%1(%2)").arg(column.foreignTable, column.foreignColumn);
}

}  // namespace

SchemaTreeModel::SchemaTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

SchemaTreeModel::~SchemaTreeModel() = default;

void SchemaTreeModel::setSnapshot(SchemaSnapshot snapshot)
{
    beginResetModel();
    m_snapshot = std::move(snapshot);
    m_loaded = true;
    indexNames();
    endResetModel();
}

void SchemaTreeModel::clear()
{
    beginResetModel();
    m_snapshot = SchemaSnapshot();
    m_loaded = false;
    indexNames();
    endResetModel();
}

const SchemaSnapshot& SchemaTreeModel::snapshot() const
{
    return m_snapshot;
}

bool SchemaTreeModel::isLoaded() const
{
    return m_loaded;
}

void SchemaTreeModel::indexNames()
{
    const auto indexList = [](QHash<QString, int>& rows, const auto& list) {
        rows.clear();
        rows.reserve(list.size());
        for (int row = 0; row < list.size(); ++row)
            rows.insert(list[row].name, row);
    };
    indexList(m_rowsByName[Tables], m_snapshot.tables);
    indexList(m_rowsByName[Views], m_snapshot.views);
    indexList(m_rowsByName[Indexes], m_snapshot.indexes);
    indexList(m_rowsByName[Triggers], m_snapshot.triggers);
}

int SchemaTreeModel::categorySize(int category) const
{
    switch (category) {
    case Tables: return int(m_snapshot.tables.size());
    case Views: return int(m_snapshot.views.size());
    case Indexes: return int(m_snapshot.indexes.size());
    case Triggers: return int(m_snapshot.triggers.size());
    default: return 0;
    }
}

SchemaTreeModel::Node SchemaTreeModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const quintptr id = index.internalId();
    if (id < kFirstObjectId)
        return {NodeKind::Category, index.row()};
    if (id < kFirstChildId) {
        static constexpr NodeKind kinds[] = {NodeKind::Table, NodeKind::View, NodeKind::Index, NodeKind::Trigger};
        const int category = int(id - kFirstObjectId);
        return {kinds[category], category, index.row()};
    }
    Node node;
    node.category = int((id - kFirstChildId) % 2);
    node.object = int((id - kFirstChildId) / 2);
    node.child = index.row();
    const SchemaSnapshot::Relation* relation = relationOf(node);
    node.kind = relation ? childKind(*relation, node.child) : NodeKind::None;
    return node;
}

const SchemaSnapshot::Relation* SchemaTreeModel::relationOf(const Node& node) const
{
    const QList<SchemaSnapshot::Relation>* list =
        node.category == Tables ? &m_snapshot.tables : node.category == Views ? &m_snapshot.views : nullptr;
    return list && node.object >= 0 && node.object < list->size() ? &list->at(node.object) : nullptr;
}

const SchemaSnapshot::Object* SchemaTreeModel::objectOf(const Node& node) const
{
    if (node.category == Tables || node.category == Views)
        return relationOf(node);
    const QList<SchemaSnapshot::Object>& list = node.category == Indexes ? m_snapshot.indexes : m_snapshot.triggers;
    return node.object >= 0 && node.object < list.size() ? &list.at(node.object) : nullptr;
}

SchemaTreeModel::NodeKind SchemaTreeModel::childKind(const SchemaSnapshot::Relation& relation, int child) const
{
    const qsizetype columns = relation.columns.size();
    const qsizetype indexes = relation.indexes.size();
    if (child < 0)
        return NodeKind::None;
    if (child < columns)
        return NodeKind::Column;
    if (child < columns + indexes)
        return NodeKind::Index;
    return child < columns + indexes + relation.triggers.size() ? NodeKind::Trigger : NodeKind::None;
}

const SchemaSnapshot::Object& SchemaTreeModel::childObject(const SchemaSnapshot::Relation& relation, int child) const
{
    const qsizetype afterColumns = child - relation.columns.size();
    if (afterColumns < relation.indexes.size())
        return m_snapshot.indexes.at(relation.indexes.at(afterColumns));
    return m_snapshot.triggers.at(relation.triggers.at(afterColumns - relation.indexes.size()));
}

QModelIndex SchemaTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return {};
    const Node above = nodeOf(parent);
    switch (above.kind) {
    case NodeKind::None: return createIndex(row, column, quintptr(0));
    case NodeKind::Category: return createIndex(row, column, kFirstObjectId + quintptr(above.category));
    case NodeKind::Table:
    case NodeKind::View: return createIndex(row, column, kFirstChildId + quintptr(above.object) * 2 + quintptr(above.category));
    default: return {};
    }
}

QModelIndex SchemaTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.model() != this)
        return {};
    const quintptr id = child.internalId();
    if (id < kFirstObjectId)
        return {};
    if (id < kFirstChildId)
        return createIndex(int(id - kFirstObjectId), 0, quintptr(0));
    const int category = int((id - kFirstChildId) % 2);
    return createIndex(int((id - kFirstChildId) / 2), 0, kFirstObjectId + quintptr(category));
}

int SchemaTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node node = nodeOf(parent);
    switch (node.kind) {
    case NodeKind::None: return !parent.isValid() && m_loaded ? CategoryCount : 0;
    case NodeKind::Category: return categorySize(node.category);
    case NodeKind::Table:
    case NodeKind::View: {
        const SchemaSnapshot::Relation* relation = relationOf(node);
        return relation ? int(relation->columns.size() + relation->indexes.size() + relation->triggers.size()) : 0;
    }
    default: return 0;
    }
}

int SchemaTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

SchemaTreeModel::NodeKind SchemaTreeModel::kindOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const SchemaTreeModel*>(index.model());
    return model ? model->nodeOf(index).kind : NodeKind::None;
}

QString SchemaTreeModel::nameOf(const Node& node) const
{
    if (node.kind == NodeKind::Category) {
        const QString counted = QLocale().toString(categorySize(node.category));
        return Localizer::text(kCategoryTexts[node.category]).arg(counted);
    }
    if (node.child < 0) {
        const SchemaSnapshot::Object* object = objectOf(node);
        return object ? object->name : QString();
    }
    const SchemaSnapshot::Relation* relation = relationOf(node);
    if (!relation || node.kind == NodeKind::None)
        return {};
    return node.kind == NodeKind::Column ? relation->columns.at(node.child).name : childObject(*relation, node.child).name;
}

QString SchemaTreeModel::detailOf(const Node& node) const
{
    switch (node.kind) {
    case NodeKind::Table:
    case NodeKind::View: {
        const SchemaSnapshot::Relation* relation = relationOf(node);
        if (!relation->columnsRead)
            return Localizer::text("StructureColumnsUnread");
        const qsizetype columns = relation->columns.size();
        return columns == 1 ? Localizer::text("StructureOneColumn")
                            : Localizer::text("StructureColumns").arg(QLocale().toString(columns));
    }
    case NodeKind::Index:
    case NodeKind::Trigger: {
        const SchemaSnapshot::Object& object = node.child < 0 ? *objectOf(node) : childObject(*relationOf(node), node.child);
        QString columns = indexedColumnsOf(object);
        // Under its table it is plain which table it is on.
        if (node.child >= 0)
            return columns;
        const QString onTable = Localizer::text("StructureOnTable").arg(object.table);
        return columns.isEmpty() ? onTable : QStringLiteral("%1 (%2)").arg(onTable, columns);
    }
    case NodeKind::Column: {
        const SchemaSnapshot::Column& column = relationOf(node)->columns.at(node.child);
        QStringList marks;
        if (!column.type.isEmpty())
            marks.append(column.type);
        if (column.primaryKey > 0)
            marks.append(Localizer::text("StructureMarkPrimaryKey"));
        // What it refers to before NOT NULL: in a narrow panel the end of the line is cut off.
        if (!column.foreignTable.isEmpty())
            marks.append(Localizer::text("StructureMarkForeignKey").arg(foreignTarget(column)));
        if (column.notNull)
            marks.append(Localizer::text("StructureMarkNotNull"));
        if (column.isGenerated())
            marks.append(Localizer::text("StructureMarkGenerated"));
        else if (column.hidden == SchemaSnapshot::Column::Hidden::VirtualTableHidden)
            marks.append(Localizer::text("StructureMarkHidden"));
        return marks.join(kMarkSeparator);
    }
    default: return {};
    }
}

QVariant SchemaTreeModel::decorationOf(const Node& node) const
{
    using Kind = SchemaIcons::Kind;
    switch (node.kind) {
    case NodeKind::Category: {
        static constexpr Kind categoryKinds[] = {Kind::Table, Kind::View, Kind::Index, Kind::Trigger};
        return SchemaIcons::icon(categoryKinds[node.category]);
    }
    case NodeKind::Table: return SchemaIcons::icon(Kind::Table);
    case NodeKind::View: return SchemaIcons::icon(Kind::View);
    case NodeKind::Index: return SchemaIcons::icon(Kind::Index);
    case NodeKind::Trigger: return SchemaIcons::icon(Kind::Trigger);
    case NodeKind::Column: {
        const SchemaSnapshot::Column& column = relationOf(node)->columns.at(node.child);
        if (column.primaryKey > 0)
            return SchemaIcons::icon(Kind::PrimaryKey);
        if (!column.foreignTable.isEmpty())
            return SchemaIcons::icon(Kind::ForeignKey);
        return SchemaIcons::icon(column.isGenerated() ? Kind::Generated : Kind::Column);
    }
    default: return {};
    }
}

QString SchemaTreeModel::toolTipOf(const Node& node) const
{
    if (node.kind != NodeKind::Column)
        return createStatementOf(node);
    const SchemaSnapshot::Column& column = relationOf(node)->columns.at(node.child);
    QStringList lines{QStringLiteral("%1 %2").arg(column.name, column.type).trimmed()};
    if (column.primaryKey > 0)
        lines.append(Localizer::text("StructureTipPrimaryKey"));
    if (column.notNull)
        lines.append(Localizer::text("StructureMarkNotNull"));
    if (!column.foreignTable.isEmpty())
        lines.append(Localizer::text("StructureTipForeignKey").arg(foreignTarget(column)));
    if (column.isGenerated())
        lines.append(Localizer::text("StructureTipGenerated"));
    return lines.join(QLatin1Char('\n'));
}

QString SchemaTreeModel::createStatementOf(const Node& node) const
{
    if (node.kind == NodeKind::Category || node.kind == NodeKind::None)
        return {};
    if (node.child < 0)
        return objectOf(node)->sql;
    const SchemaSnapshot::Relation* relation = relationOf(node);
    return node.kind == NodeKind::Column ? relation->sql : childObject(*relation, node.child).sql;
}

QVariant SchemaTreeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Node node = nodeOf(index);
    if (node.kind == NodeKind::None)
        return {};
    const bool nameColumn = index.column() == NameColumn;
    switch (role) {
    case Qt::DisplayRole: return nameColumn ? nameOf(node) : detailOf(node);
    case Qt::DecorationRole: return nameColumn ? decorationOf(node) : QVariant();
    case Qt::ToolTipRole: return toolTipOf(node);
    case Qt::ForegroundRole:
        // What is said of a node stays in the background of its name.
        return nameColumn ? QVariant() : QVariant(QGuiApplication::palette().brush(QPalette::PlaceholderText));
    case Qt::FontRole: {
        if (node.kind != NodeKind::Category)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    case KindRole: return int(node.kind);
    case NameRole: return node.kind == NodeKind::Category ? QString() : nameOf(node);
    case TableRole: {
        if (node.kind == NodeKind::Category)
            return {};
        return node.child >= 0 ? relationOf(node)->name : objectOf(node)->table;
    }
    case CreateStatementRole: return createStatementOf(node);
    case AttachedRole: {
        const SchemaSnapshot::Object* object = node.kind == NodeKind::Category ? nullptr : objectOf(node);
        return object && !object->schema.isEmpty();
    }
    default: return {};
    }
}

QVariant SchemaTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return Localizer::text(section == NameColumn ? "StructureHeaderName" : "StructureHeaderDetail");
}

Qt::ItemFlags SchemaTreeModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (rowCount(index) == 0 && index.column() == NameColumn)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QString SchemaTreeModel::kindName(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Table: return QStringLiteral("table");
    case NodeKind::View: return QStringLiteral("view");
    case NodeKind::Index: return QStringLiteral("index");
    case NodeKind::Trigger: return QStringLiteral("trigger");
    case NodeKind::Column: return QStringLiteral("column");
    default: return {};
    }
}

SchemaTreeModel::NodeKind SchemaTreeModel::kindNamed(const QString& name)
{
    for (const NodeKind kind : {NodeKind::Table, NodeKind::View, NodeKind::Index, NodeKind::Trigger, NodeKind::Column}) {
        if (kindName(kind) == name)
            return kind;
    }
    return NodeKind::None;
}

QStringList SchemaTreeModel::pathOf(const QModelIndex& index) const
{
    const Node node = nodeOf(index);
    if (node.kind == NodeKind::None)
        return {};
    if (node.kind == NodeKind::Category)
        return {QString::fromLatin1(kCategoryKeys[node.category])};
    static constexpr NodeKind objectKinds[] = {NodeKind::Table, NodeKind::View, NodeKind::Index, NodeKind::Trigger};
    QStringList path{kindName(objectKinds[node.category]), objectOf(node)->name};
    if (node.child >= 0)
        path << kindName(node.kind) << nameOf(node);
    return path;
}

QModelIndex SchemaTreeModel::indexOfPath(const QStringList& path) const
{
    if (!m_loaded || path.isEmpty())
        return {};
    if (path.size() == 1) {
        for (int category = 0; category < CategoryCount; ++category) {
            if (path.first() == QLatin1StringView(kCategoryKeys[category]))
                return index(category, 0);
        }
        return {};
    }
    static constexpr NodeKind objectKinds[] = {NodeKind::Table, NodeKind::View, NodeKind::Index, NodeKind::Trigger};
    const NodeKind kind = kindNamed(path.at(0));
    const auto category = int(std::find(std::begin(objectKinds), std::end(objectKinds), kind) - std::begin(objectKinds));
    if (category >= CategoryCount)
        return {};
    const int row = m_rowsByName[category].value(path.at(1), -1);
    if (row < 0)
        return {};
    const QModelIndex object = index(row, 0, index(category, 0));
    if (path.size() < 4)
        return object;
    const NodeKind childKind = kindNamed(path.at(2));
    const int children = rowCount(object);
    for (int child = 0; child < children; ++child) {
        const QModelIndex candidate = index(child, 0, object);
        const Node node = nodeOf(candidate);
        if (node.kind == childKind && nameOf(node) == path.at(3))
            return candidate;
    }
    return {};
}
