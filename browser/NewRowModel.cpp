#include "browser/NewRowModel.h"

#include "db/TypedValue.h"
#include "util/Localizer.h"
#include "views/PaletteTones.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

// The hints of the cells left empty, dim as the placeholders of the rows still being read.
const QColor kHintColor(0x8A, 0x8F, 0x98);

QColor hintColor()
{
    return PaletteTones::adaptedText(kHintColor, QGuiApplication::palette());
}

QColor missingColor()
{
    return PaletteTones::errorText(QGuiApplication::palette());
}

}  // namespace

NewRowModel::NewRowModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_hintFont.setItalic(true);
    m_hintFont.setResolveMask(QFont::StyleResolved);
}

NewRowModel::~NewRowModel() = default;

void NewRowModel::open(const QString& table, const QList<TableInfo::ColumnDefinition>& columns)
{
    beginResetModel();
    m_table = table;
    m_columns = columns;
    m_texts = QStringList(columns.size(), QString());
    m_open = true;
    m_locked = false;
    endResetModel();
}

void NewRowModel::close()
{
    beginResetModel();
    m_table.clear();
    m_columns.clear();
    m_texts.clear();
    m_open = false;
    m_locked = false;
    endResetModel();
}

void NewRowModel::setLocked(bool locked)
{
    m_locked = locked;
}

bool NewRowModel::isOpen() const
{
    return m_open;
}

QString NewRowModel::table() const
{
    return m_table;
}

QStringList NewRowModel::columnNames() const
{
    QStringList names;
    for (const TableInfo::ColumnDefinition& column : m_columns)
        names.append(column.name);
    return names;
}

bool NewRowModel::isTouched() const
{
    return std::any_of(m_texts.cbegin(), m_texts.cend(), [](const QString& text) { return !text.isEmpty(); });
}

QStringList NewRowModel::missingColumns() const
{
    QStringList missing;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (isMissing(column))
            missing.append(m_columns[column].name);
    }
    return missing;
}

int NewRowModel::firstColumnToFill() const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (isMissing(column))
            return column;
    }
    // A key that numbers itself is rarely typed: the first column that is no such key.
    for (int column = 0; column < m_columns.size(); ++column) {
        if (takesValue(column) && !m_columns[column].rowidAlias)
            return column;
    }
    return 0;
}

QStringList NewRowModel::givenColumns() const
{
    QStringList given;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (!m_texts[column].isEmpty() && takesValue(column))
            given.append(m_columns[column].name);
    }
    return given;
}

QVariantList NewRowModel::givenValues() const
{
    QVariantList values;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (!m_texts[column].isEmpty() && takesValue(column))
            values.append(TypedValue::fromText(m_texts[column]));
    }
    return values;
}

int NewRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_open ? 0 : 1;
}

int NewRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant NewRowModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int column = index.column();
    const QString& text = m_texts[column];
    switch (role) {
    case Qt::DisplayRole:
        return text.isEmpty() ? hintOf(column) : text;
    case Qt::EditRole:
        return text;
    case Qt::ToolTipRole:
        return text.isEmpty() ? hintOf(column) : QVariant();
    case Qt::FontRole:
        return text.isEmpty() ? QVariant(m_hintFont) : QVariant();
    case Qt::ForegroundRole:
        if (!text.isEmpty())
            return {};
        return isMissing(column) ? missingColor() : hintColor();
    case MissingRole:
        return isMissing(column);
    default:
        return {};
    }
}

QVariant NewRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QStringLiteral("*");
    return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].name) : QVariant();
}

Qt::ItemFlags NewRowModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return isEditable(index.column()) ? flags | Qt::ItemIsEditable : flags;
}

bool NewRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !isEditable(index.column()))
        return false;
    m_texts[index.column()] = value.toString();
    emit dataChanged(index, index);
    return true;
}

bool NewRowModel::takesValue(int column) const
{
    return !m_columns[column].generated;
}

bool NewRowModel::isEditable(int column) const
{
    return takesValue(column) && !m_locked;
}

bool NewRowModel::isMissing(int column) const
{
    return m_columns[column].required() && m_texts[column].isEmpty();
}

QString NewRowModel::hintOf(int column) const
{
    const TableInfo::ColumnDefinition& definition = m_columns[column];
    if (definition.generated)
        return Localizer::text("NewRowGenerated");
    if (definition.required())
        return Localizer::text("NewRowRequired");
    if (definition.rowidAlias)
        return Localizer::text("NewRowNextKey");
    if (!definition.defaultSql.isNull())
        return QStringLiteral("DEFAULT ") + definition.defaultSql;
    return QStringLiteral("NULL");
}
