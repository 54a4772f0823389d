#include "schema/IndexDialog.h"

#include "util/Localizer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

IndexDialog::IndexDialog(const SchemaChange::Context& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_model(new QStandardItemModel(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("indexDialog"));
    setWindowTitle(Localizer::text("CreateIndexTitle"));
    setWindowModality(Qt::WindowModal);
    const QString table = m_context.design ? m_context.design->name : QString();
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("indexNameField"));
    m_name->setText(table + QStringLiteral("_index"));
    m_columns = new QTableView(this);
    m_columns->setObjectName(QStringLiteral("indexColumnsTable"));
    m_columns->setModel(m_model);
    m_model->setHeaderData(Name, Qt::Horizontal, Localizer::text("ColumnHeaderName"));
    m_model->setHeaderData(Descending, Qt::Horizontal, Localizer::text("IndexHeaderDescending"));
    m_model->setHeaderData(Collate, Qt::Horizontal, Localizer::text("ColumnHeaderCollate"));
    m_columns->horizontalHeader()->setStretchLastSection(true);
    if (m_context.design) {
        for (const ColumnDesign& column : m_context.design->columns) {
            if (column.hidden)
                continue;
            auto* name = new QStandardItem(column.name);
            name->setCheckable(true);
            name->setEditable(false);
            auto* descending = new QStandardItem;
            descending->setCheckable(true);
            descending->setEditable(false);
            m_model->appendRow({name, descending, new QStandardItem});
        }
    }
    m_unique = new QCheckBox(QStringLiteral("UNIQUE"), this);
    m_unique->setObjectName(QStringLiteral("uniqueBox"));
    m_where = new QLineEdit(this);
    m_where->setObjectName(QStringLiteral("whereField"));
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("sqlPreview"));
    m_preview->setReadOnly(true);
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &IndexDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(Localizer::text("IndexNameLabel"), m_name);
    form->addRow(Localizer::text("IndexTableLabel"), new QLabel(table, this));
    form->addRow(QString(), m_unique);
    form->addRow(Localizer::text("IndexWhereLabel"), m_where);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_columns, 2);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    resize(560, 480);

    connect(m_model, &QStandardItemModel::dataChanged, this, &IndexDialog::updatePlan);
    connect(m_name, &QLineEdit::textChanged, this, &IndexDialog::updatePlan);
    connect(m_where, &QLineEdit::textChanged, this, &IndexDialog::updatePlan);
    connect(m_unique, &QCheckBox::toggled, this, &IndexDialog::updatePlan);
    updatePlan();
}

IndexDialog::~IndexDialog() = default;

IndexDesign IndexDialog::index() const
{
    IndexDesign index;
    index.name = m_name->text().trimmed();
    index.table = m_context.design ? m_context.design->name : QString();
    index.unique = m_unique->isChecked();
    index.where = m_where->text().trimmed();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->item(row, Name)->checkState() != Qt::Checked)
            continue;
        index.parts.append({m_model->item(row, Name)->text(), m_model->item(row, Descending)->checkState() == Qt::Checked,
                            m_model->item(row, Collate)->text().trimmed()});
    }
    return index;
}

void IndexDialog::updatePlan()
{
    m_plan = SchemaChange::createIndex(index(), m_context);
    m_preview->setPlainText(m_plan.script.text());
    m_problem->setText(m_plan.refusal);
    m_ok->setEnabled(m_plan.ok());
}

void IndexDialog::accept()
{
    updatePlan();
    if (m_plan.ok())
        QDialog::accept();
}
