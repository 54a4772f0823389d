#include "browser/ParametersDialog.h"

#include "db/TypedValue.h"
#include "util/Localizer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString kRememberedKey = QStringLiteral("ParameterValues");

}  // namespace

ParametersDialog::ParametersDialog(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("parametersDialog"));
    setWindowTitle(Localizer::text("ParametersTitle"));
    setWindowModality(Qt::WindowModal);
    const QVariantMap remembered = QSettings().value(kRememberedKey).toMap();
    auto* form = new QFormLayout;
    for (const QString& name : names) {
        auto* text = new QLineEdit(this);
        text->setObjectName(name);
        auto* null = new QCheckBox(Localizer::text("ParameterNull"), this);
        null->setObjectName(name + QStringLiteral(" NULL"));
        const QVariantMap last = remembered.value(name).toMap();
        text->setText(last.value(QStringLiteral("text")).toString());
        null->setChecked(last.value(QStringLiteral("null")).toBool());
        text->setEnabled(!null->isChecked());
        connect(null, &QCheckBox::toggled, text, [text](bool checked) { text->setEnabled(!checked); });
        auto* row = new QHBoxLayout;
        row->addWidget(text, 1);
        row->addWidget(null);
        form->addRow(name, row);
        m_fields.append({name, text, null});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Localizer::text("ParametersRun"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QVariantHash ParametersDialog::values() const
{
    QVariantHash values;
    for (const Field& field : m_fields)
        values.insert(field.name, field.null->isChecked() ? QVariant() : TypedValue::fromText(field.text->text()));
    return values;
}

void ParametersDialog::rememberValues() const
{
    QSettings settings;
    QVariantMap remembered = settings.value(kRememberedKey).toMap();
    for (const Field& field : m_fields)
        remembered.insert(field.name, QVariantMap{{QStringLiteral("text"), field.text->text()},
                                                  {QStringLiteral("null"), field.null->isChecked()}});
    settings.setValue(kRememberedKey, remembered);
}
