#include "browser/ResultTableModel.h"

#include "util/MiscTool.h"

#include <limits>
#include <utility>

namespace {

QFont makeCellFont()
{
    QFont font(QStringLiteral("Lucida Grande"), 12);
    font.setStyleHint(QFont::SansSerif);  // picks a sans-serif face where Lucida Grande is missing
    return font;
}

int clampedCount(qsizetype count)
{
    return int(qMin(count, qsizetype(std::numeric_limits<int>::max())));
}

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_cellFont(makeCellFont())
{
}

ResultTableModel::~ResultTableModel() = default;

void ResultTableModel::setColumns(const QStringList& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ResultTableModel::setRows(RowList rows)
{
    setTable(m_columns, std::move(rows));
}

void ResultTableModel::setTable(QStringList columns, RowList rows)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    endResetModel();
}

void ResultTableModel::removeAllColumns()
{
    setColumns({});
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : clampedCount(m_rows.size());
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : clampedCount(m_columns.size());
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!holds(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index);
    case Qt::FontRole:
        return m_cellFont;
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section]) : QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const
{
    return holds(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ResultTableModel::holds(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rows.size()
           && index.column() < m_columns.size();
}

QString ResultTableModel::cellText(const QModelIndex& index) const
{
    // Text that cannot be percent-decoded is shown as stored: "50% off" must not look empty.
    const QString stored = m_rows[index.row()].value(m_columns[index.column()]);
    return MiscTool::decodeFromUTF8(stored).value_or(stored);
}
