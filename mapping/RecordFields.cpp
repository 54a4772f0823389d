#include "mapping/RecordFields.h"

#include "mapping/SchemaReflect.h"
#include "util/MiscTool.h"

#include <QMetaType>

namespace {

const QString kIntegerCode = QStringLiteral("Ti");
const QString kDoubleCode = QStringLiteral("Td");
const QString kTextCode = QStringLiteral("T@\"NSString\"");

std::optional<RecordFields::Kind> kindOfTypeCode(const QString& code)
{
    if (code == kIntegerCode)
        return RecordFields::Kind::Integer;
    if (code == kDoubleCode)
        return RecordFields::Kind::Double;
    if (code == kTextCode)
        return RecordFields::Kind::Text;
    return std::nullopt;
}

}  // namespace

QString RecordFields::attributes(const QMetaProperty& property)
{
    const QString name = QString::fromLatin1(property.name());
    switch (property.metaType().id()) {
    case QMetaType::Int:
        return kIntegerCode + QStringLiteral(",N,V") + name;
    case QMetaType::Double:
        return kDoubleCode + QStringLiteral(",N,V") + name;
    case QMetaType::QString:
        return kTextCode + QStringLiteral(",&,N,V") + name;
    default:
        return QLatin1Char('T') + QString::fromLatin1(property.typeName()) + QStringLiteral(",N,V") + name;
    }
}

std::optional<RecordFields> RecordFields::of(const QMetaObject& record, const char* method)
{
    RecordFields fields;
    for (int index = record.propertyOffset(); index < record.propertyCount(); ++index) {
        const QMetaProperty property = record.property(index);
        const std::optional<Kind> kind = kindOfTypeCode(SchemaReflect::getPropertyType(attributes(property)));
        if (!kind) {
            MiscTool::printMsg("SchemaReflect", QString::fromLatin1(method),
                               QStringLiteral("%1.%2 is a %3; a record field must be an int, a double or a QString.")
                                   .arg(QLatin1StringView(record.className()), QLatin1StringView(property.name()),
                                        QLatin1StringView(property.typeName())));
            return std::nullopt;
        }
        fields.m_fields.append({QString::fromLatin1(property.name()), *kind, property});
    }
    return fields;
}
