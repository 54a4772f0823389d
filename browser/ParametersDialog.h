#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QVariantHash>

class QCheckBox;
class QLineEdit;

// Asks for the values of a statement's parameters before it runs: a line per parameter,
// named as it is written (":id", "?2"), with the value given last time, and NULL to tick.
// The values given are remembered for the next run.
class ParametersDialog final : public QDialog
{
    Q_OBJECT

public:
    ParametersDialog(const QStringList& names, QWidget* parent);

    // Bound as they are typed: a text that is exactly a number as that number, NULL where ticked.
    QVariantHash values() const;
    // Keeps the values given, for the next statements with these names.
    void rememberValues() const;

private:
    struct Field
    {
        QString name;
        QLineEdit* text;
        QCheckBox* null;
    };
    QList<Field> m_fields;
};
