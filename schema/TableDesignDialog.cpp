#include "schema/TableDesignDialog.h"

#include "schema/ColumnTypeDelegate.h"
#include "util/Localizer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBaseColumnRole = Qt::UserRole + 1;  // on the Name item: the column as read (-1: new)

const char* const kHeaderKeys[] = {"ColumnHeaderName",    "ColumnHeaderType",   "ColumnHeaderNotNull", "ColumnHeaderPrimaryKey",
                                   "ColumnHeaderAutoincrement", "ColumnHeaderUnique", "ColumnHeaderDefault",
                                   "ColumnHeaderCheck",   "ColumnHeaderCollate", "ColumnHeaderForeignKey"};

}  // namespace

TableDesignDialog::TableDesignDialog(const SchemaChange::Context& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_model(new QStandardItemModel(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("tableEditor"));
    setWindowTitle(Localizer::text(m_context.design ? "ModifyTableTitle" : "CreateTableTitle"));
    setWindowModality(Qt::WindowModal);
    buildWidgets();
    TableDesign design;
    if (m_context.design) {
        design = *m_context.design;
        m_baseColumns = design.columns;
    } else {
        design.name = Localizer::text("NewTableName");
        ColumnDesign id;
        id.name = QStringLiteral("id");
        id.type = QStringLiteral("INTEGER");
        id.primaryKey = 1;
        design.columns.append(id);
    }
    showDesign(design);
    connect(m_model, &QStandardItemModel::dataChanged, this, &TableDesignDialog::updatePlan);
    connect(m_model, &QStandardItemModel::rowsInserted, this, &TableDesignDialog::updatePlan);
    connect(m_model, &QStandardItemModel::rowsRemoved, this, &TableDesignDialog::updatePlan);
    connect(m_model, &QStandardItemModel::rowsMoved, this, &TableDesignDialog::updatePlan);
    connect(m_name, &QLineEdit::textChanged, this, &TableDesignDialog::updatePlan);
    connect(m_withoutRowid, &QCheckBox::toggled, this, &TableDesignDialog::updatePlan);
    connect(m_strict, &QCheckBox::toggled, this, &TableDesignDialog::updatePlan);
    connect(m_dropDependents, &QCheckBox::toggled, this, &TableDesignDialog::updatePlan);
    updatePlan();
}

TableDesignDialog::~TableDesignDialog() = default;

void TableDesignDialog::buildWidgets()
{
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("tableNameField"));
    m_columns = new QTableView(this);
    m_columns->setObjectName(QStringLiteral("columnsTable"));
    m_columns->setModel(m_model);
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_columns->setItemDelegateForColumn(
        Type, new ColumnTypeDelegate(
                  [this] {
                      return m_strict->isChecked() ? TableDesign::strictTypes()
                                                   : QStringList{QStringLiteral("INTEGER"), QStringLiteral("TEXT"), QStringLiteral("REAL"),
                                                                 QStringLiteral("NUMERIC"), QStringLiteral("BLOB"), QString()};
                  },
                  m_columns));
    for (int column = 0; column < ColumnCount; ++column)
        m_model->setHeaderData(column, Qt::Horizontal, Localizer::text(kHeaderKeys[column]));
    m_columns->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_columns->horizontalHeader()->setStretchLastSection(true);

    auto* addButton = new QPushButton(Localizer::text("AddColumn"), this);
    addButton->setObjectName(QStringLiteral("addColumnButton"));
    auto* removeButton = new QPushButton(Localizer::text("RemoveColumn"), this);
    removeButton->setObjectName(QStringLiteral("removeColumnButton"));
    auto* upButton = new QPushButton(Localizer::text("MoveColumnUp"), this);
    upButton->setObjectName(QStringLiteral("moveColumnUpButton"));
    auto* downButton = new QPushButton(Localizer::text("MoveColumnDown"), this);
    downButton->setObjectName(QStringLiteral("moveColumnDownButton"));
    connect(addButton, &QPushButton::clicked, this, &TableDesignDialog::addColumn);
    connect(removeButton, &QPushButton::clicked, this, &TableDesignDialog::removeColumn);
    connect(upButton, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveColumn(1); });

    m_withoutRowid = new QCheckBox(QStringLiteral("WITHOUT ROWID"), this);
    m_withoutRowid->setObjectName(QStringLiteral("withoutRowidBox"));
    m_strict = new QCheckBox(QStringLiteral("STRICT"), this);
    m_strict->setObjectName(QStringLiteral("strictBox"));
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("sqlPreview"));
    m_preview->setReadOnly(true);
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problemLabel"));
    m_problem->setWordWrap(true);
    m_dropDependents = new QCheckBox(Localizer::text("DropDependents"), this);
    m_dropDependents->setObjectName(QStringLiteral("dropDependentsBox"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &TableDesignDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(Localizer::text("TableNameLabel"), m_name);
    auto* columnButtons = new QHBoxLayout;
    for (QPushButton* button : {addButton, removeButton, upButton, downButton})
        columnButtons->addWidget(button);
    columnButtons->addStretch(1);
    columnButtons->addWidget(m_withoutRowid);
    columnButtons->addWidget(m_strict);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_columns, 3);
    layout->addLayout(columnButtons);
    layout->addWidget(new QLabel(Localizer::text("SqlPreviewLabel"), this));
    layout->addWidget(m_preview, 2);
    layout->addWidget(m_problem);
    layout->addWidget(m_dropDependents);
    layout->addWidget(buttons);
    resize(900, 600);
}

QStandardItem* TableDesignDialog::checkItem(bool checked)
{
    auto* item = new QStandardItem;
    item->setCheckable(true);
    item->setEditable(false);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QStandardItem* TableDesignDialog::textItem(const QString& text)
{
    return new QStandardItem(text);
}

void TableDesignDialog::showDesign(const TableDesign& design)
{
    m_name->setText(design.name);
    m_withoutRowid->setChecked(design.withoutRowid);
    m_strict->setChecked(design.strict);
    for (int place = 0; place < design.columns.size(); ++place) {
        if (!design.columns[place].hidden)
            appendColumnRow(design.columns[place], m_context.design ? place : -1);
    }
}

void TableDesignDialog::appendColumnRow(const ColumnDesign& column, int baseColumn)
{
    QList<QStandardItem*> row(ColumnCount);
    row[Name] = textItem(column.name);
    row[Name]->setData(baseColumn, kBaseColumnRole);
    row[Type] = textItem(column.type);
    row[NotNull] = checkItem(column.notNull);
    row[PrimaryKey] = checkItem(column.primaryKey > 0);
    row[Autoincrement] = checkItem(column.autoincrement);
    row[Unique] = checkItem(column.unique);
    // A generated column is kept as declared: its clause shows where a default would.
    row[Default] = textItem(column.isGenerated() ? column.generated : column.defaultValue);
    row[Default]->setEditable(!column.isGenerated());
    row[Check] = textItem(column.check);
    row[Collate] = textItem(column.collate);
    row[ForeignKey] = textItem(column.foreignKey);
    m_model->appendRow(row);
}

TableDesign TableDesignDialog::design() const
{
    TableDesign design = m_context.design.value_or(TableDesign());
    design.name = m_name->text().trimmed();
    design.withoutRowid = m_withoutRowid->isChecked();
    design.strict = m_strict->isChecked();
    design.columns.clear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto text = [this, row](int column) { return m_model->item(row, column)->text().trimmed(); };
        auto checked = [this, row](int column) { return m_model->item(row, column)->checkState() == Qt::Checked; };
        const int base = m_model->item(row, Name)->data(kBaseColumnRole).toInt();
        ColumnDesign column = base >= 0 ? m_baseColumns[base] : ColumnDesign();
        column.name = text(Name);
        column.type = text(Type);
        column.notNull = checked(NotNull);
        // A key column keeps its place in the key; a new one comes after the others.
        column.primaryKey = !checked(PrimaryKey) ? 0 : (column.primaryKey > 0 ? column.primaryKey : 1000 + row);
        column.autoincrement = checked(Autoincrement);
        column.unique = checked(Unique);
        if (!column.isGenerated())
            column.defaultValue = text(Default);
        column.check = text(Check);
        column.collate = text(Collate);
        column.foreignKey = text(ForeignKey);
        design.columns.append(column);
    }
    for (const ColumnDesign& hidden : m_baseColumns) {
        if (hidden.hidden)
            design.columns.append(hidden);
    }
    QList<ColumnDesign*> key;
    for (ColumnDesign& column : design.columns) {
        if (column.primaryKey > 0)
            key.append(&column);
    }
    std::stable_sort(key.begin(), key.end(), [](const ColumnDesign* a, const ColumnDesign* b) { return a->primaryKey < b->primaryKey; });
    for (int place = 0; place < key.size(); ++place)
        key[place]->primaryKey = place + 1;
    return design;
}

void TableDesignDialog::addColumn()
{
    ColumnDesign column;
    column.name = Localizer::text("NewColumnName").arg(m_model->rowCount() + 1);
    column.type = m_strict->isChecked() ? QStringLiteral("ANY") : QString();
    appendColumnRow(column, -1);
    const QModelIndex added = m_model->index(m_model->rowCount() - 1, Name);
    m_columns->setCurrentIndex(added);
    m_columns->edit(added);
}

void TableDesignDialog::removeColumn()
{
    const int row = m_columns->currentIndex().row();
    if (row >= 0)
        m_model->removeRow(row);
}

void TableDesignDialog::moveColumn(int step)
{
    const QModelIndex current = m_columns->currentIndex();
    const int row = current.row();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_model->rowCount())
        return;
    m_model->insertRow(target, m_model->takeRow(row));
    m_columns->setCurrentIndex(m_model->index(target, current.column()));
}

void TableDesignDialog::updatePlan()
{
    const TableDesign wanted = design();
    m_plan = m_context.design ? SchemaChange::modifyTable(m_context, wanted) : SchemaChange::createTable(wanted, m_context);
    m_preview->setPlainText(m_plan.script.text());
    QStringList dependents;
    for (const SchemaDependent& dependent : m_plan.dependents)
        dependents.append(dependent.type + u' ' + dependent.name);
    if (!m_plan.ok())
        m_problem->setText(m_plan.refusal);
    else if (!dependents.isEmpty())
        m_problem->setText(Localizer::text("ChangeDropsDependents").arg(dependents.join(QStringLiteral(", "))));
    else if (m_plan.script.isEmpty())
        m_problem->setText(Localizer::text("NothingToChange"));
    else
        m_problem->clear();
    m_dropDependents->setVisible(m_plan.ok() && !dependents.isEmpty());
    m_ok->setEnabled(m_plan.ok() && !m_plan.script.isEmpty() && (dependents.isEmpty() || m_dropDependents->isChecked()));
}

void TableDesignDialog::accept()
{
    updatePlan();
    if (m_ok->isEnabled())
        QDialog::accept();
}
