#pragma once

#include <QList>
#include <QMetaProperty>
#include <QString>

#include <optional>

// The field list of a record class: the Q_GADGET's own properties in
// declaration order, each one column of the record's table. Position 0 is
// the key ID. A field is an int, a double or a QString.
class RecordFields final
{
public:
    enum class Kind { Integer, Double, Text };

    struct Field
    {
        QString name;
        Kind kind;
        QMetaProperty property;
    };

    // The fields of a record class. A property of any other type cannot be
    // mapped, so the class is refused with one log line under the given method word.
    static std::optional<RecordFields> of(const QMetaObject& record, const char* method);

    // A property's attribute text: its type code, flags and name, such as
    // Ti,N,VID or T@"NSString",&,N,VAccount.
    static QString attributes(const QMetaProperty& property);

    qsizetype size() const { return m_fields.size(); }
    const Field& at(qsizetype position) const { return m_fields.at(position); }

private:
    QList<Field> m_fields;
};
