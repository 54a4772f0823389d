#pragma once

#include "db/SchemaSnapshot.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>

#include <array>

// The structure panel's tree over a schema snapshot: Tables, Views, Indexes and Triggers with
// their counts; a table opens to its columns, then its indexes and triggers, a view to its
// columns and triggers. Two columns: the name, and what to know of it (a column's declared
// type with its marks: PK, NOT NULL, the foreign key's target; an index's or trigger's table).
//
// Nothing is built per row: a node's place in the snapshot is its index's row and internal
// id, so a file of thousands of tables costs the view no more than a small one.
class SchemaTreeModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class NodeKind { None, Category, Table, View, Index, Trigger, Column };
    enum Role {
        KindRole = Qt::UserRole + 1,  // a NodeKind, as an int
        NameRole,                     // the object's or column's own name
        TableRole,                    // the table or view it belongs to (its own name for one)
        CreateStatementRole,          // the statement that made it; a column's is its table's
        AttachedRole,                 // whether it is in an attached file (a bool)
    };
    enum Column { NameColumn, DetailColumn, ColumnCount };

    explicit SchemaTreeModel(QObject* parent = nullptr);
    ~SchemaTreeModel() override;

    // Shows this schema; a model reset.
    void setSnapshot(SchemaSnapshot snapshot);
    // Shows nothing (no file).
    void clear();
    const SchemaSnapshot& snapshot() const;
    bool isLoaded() const;

    static NodeKind kindOf(const QModelIndex& index);
    // Where a node is, by names, to be found again in another snapshot ("table", "Album",
    // "column", "Title"); empty for no node.
    QStringList pathOf(const QModelIndex& index) const;
    // The node at such a path; invalid when this snapshot has none there.
    QModelIndex indexOfPath(const QStringList& path) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The four lists, in the order the tree shows them.
    enum Category { Tables, Views, Indexes, Triggers, CategoryCount };

    // What a node stands for: its category, its row there, and for a child of a table or
    // view, its row under it.
    struct Node
    {
        NodeKind kind = NodeKind::None;
        int category = -1;
        int object = -1;  // row in the category
        int child = -1;   // row under the table or view
    };

    Node nodeOf(const QModelIndex& index) const;
    int categorySize(int category) const;
    const SchemaSnapshot::Relation* relationOf(const Node& node) const;
    const SchemaSnapshot::Object* objectOf(const Node& node) const;
    // Under a table or view: its columns, then its indexes, then its triggers.
    NodeKind childKind(const SchemaSnapshot::Relation& relation, int child) const;
    const SchemaSnapshot::Object& childObject(const SchemaSnapshot::Relation& relation, int child) const;
    QString nameOf(const Node& node) const;
    QString detailOf(const Node& node) const;
    QVariant decorationOf(const Node& node) const;
    QString toolTipOf(const Node& node) const;
    QString createStatementOf(const Node& node) const;
    static QString kindName(NodeKind kind);
    static NodeKind kindNamed(const QString& name);
    void indexNames();

    SchemaSnapshot m_snapshot;
    bool m_loaded = false;
    std::array<QHash<QString, int>, CategoryCount> m_rowsByName;
};
