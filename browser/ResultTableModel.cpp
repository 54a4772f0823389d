#include "browser/ResultTableModel.h"

#include "db/CopyText.h"
#include "db/RowSource.h"
#include "db/SqlWorker.h"
#include "views/PaletteTones.h"

#include <QColor>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

// Italic and nothing else: the view's font in all other respects, as for every cell.
QFont makeNullFont()
{
    QFont font;
    font.setItalic(true);
    font.setResolveMask(QFont::StyleResolved);
    return font;
}

// Chosen for a light palette; carried over to a dark one when asked for.
const QColor kPlaceholderColor(0xA0, 0xA4, 0xAA);
const QColor kDimColor(0x8A, 0x8F, 0x98);

QColor placeholderColor()
{
    return PaletteTones::adaptedText(kPlaceholderColor, QGuiApplication::palette());
}

QColor dimColor()
{
    return PaletteTones::adaptedText(kDimColor, QGuiApplication::palette());
}

QColor unreadColor()
{
    return PaletteTones::errorText(QGuiApplication::palette());
}

const QString kPlaceholder = QStringLiteral("…");

qint64 pageOfRow(qint64 row)
{
    return row / RowSource::kPageRows;
}

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent)
    : RowWindowModel(parent), m_nullFont(makeNullFont())
{
}

ResultTableModel::~ResultTableModel() = default;

ReadTicket ResultTableModel::ticket() const
{
    return m_ticket;
}

QStringList ResultTableModel::columns() const
{
    return m_columns;
}

bool ResultTableModel::isCountComplete() const
{
    return m_countComplete;
}

bool ResultTableModel::rowsHaveKeys() const
{
    return m_rowsHaveKeys;
}

void ResultTableModel::expect(ReadTicket ticket)
{
    m_ticket = ticket;
}

void ResultTableModel::showRows(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete)
{
    if (ticket != m_ticket)
        return;
    beginResetModel();
    startOver(ticket, columns);
    resetRows(firstPage.rowCount());
    store(firstPage);
    m_rowsHaveKeys = firstPage.keyCount > 0;
    m_countComplete = complete;
    endResetModel();
}

void ResultTableModel::refreshRows(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete)
{
    if (ticket != m_ticket)
        return;
    if (columns != m_columns) {
        showRows(ticket, columns, firstPage, complete);
        return;
    }
    m_shownTicket = ticket;
    for (auto page = m_pages.cbegin(); page != m_pages.cend(); ++page)
        m_stalePages.insert(page.key(), page.value());
    m_pages.clear();
    m_cachedBytes = 0;
    m_wanted.clear();
    m_failedPages.clear();
    m_stalePages.remove(0);
    store(firstPage);
    m_rowsHaveKeys = firstPage.keyCount > 0;
    m_countComplete = complete;
    if (complete)
        setTotalRows(firstPage.rowCount());
    announceRows(windowStart(), rowCount());
}

void ResultTableModel::showNoRows(ReadTicket ticket, const QStringList& columns)
{
    if (ticket != m_ticket)
        return;
    beginResetModel();
    startOver(ticket, columns);
    resetRows(0);
    endResetModel();
}

void ResultTableModel::startOver(ReadTicket ticket, const QStringList& columns)
{
    m_shownTicket = ticket;
    m_columns = columns;
    m_pages.clear();
    m_stalePages.clear();
    m_cachedBytes = 0;
    m_wanted.clear();
    m_failedPages.clear();
    m_lastWanted = 0;
    m_countComplete = true;
    m_rowsHaveKeys = false;
}

void ResultTableModel::addPage(ReadTicket ticket, const RowPage& page)
{
    // The rows shown keep filling in while a read that will replace them is on its way.
    if (ticket != m_shownTicket)
        return;
    const qint64 index = pageOfRow(page.first);
    m_wanted.removeAll(index);
    m_stalePages.remove(index);
    // Rows past the count seen so far come with the page that holds them.
    if (page.first + page.rowCount() > totalRows())
        setTotalRows(page.first + page.rowCount());
    store(page);
    dropFarPages(m_lastWanted);
    announceRows(page.first, page.rowCount());
}

void ResultTableModel::forgetPage(ReadTicket ticket, qint64 page)
{
    if (ticket != m_shownTicket || !m_wanted.removeAll(page))
        return;
    // Rows still on screen ask again when they are painted.
    announceRows(page * RowSource::kPageRows, RowSource::kPageRows);
}

void ResultTableModel::markPageFailed(ReadTicket ticket, qint64 page)
{
    if (ticket != m_shownTicket)
        return;
    m_wanted.removeAll(page);
    if (!m_failedPages.contains(page))
        m_failedPages.append(page);
    announceRows(page * RowSource::kPageRows, RowSource::kPageRows);
}

void ResultTableModel::setCountedRows(ReadTicket ticket, qint64 rows, bool complete)
{
    if (ticket != m_shownTicket || ticket != m_ticket)
        return;
    m_countComplete = complete;
    // Until the count is complete it only ever adds rows: a pass that starts again must not
    // take away rows that are shown.
    setTotalRows(complete ? rows : std::max(rows, totalRows()));
}

void ResultTableModel::removeAllColumns()
{
    beginResetModel();
    m_columns.clear();
    endResetModel();
}

void ResultTableModel::clear()
{
    beginResetModel();
    startOver(m_ticket, {});
    resetRows(0);
    endResetModel();
}

QString ResultTableModel::shownText(const QString& value)
{
    const QString prefix = RowSource::prefixOf(value);
    qsizetype lineEnd = prefix.size();
    for (const char16_t lineBreak : {u'\n', u'\r'}) {
        if (const qsizetype at = prefix.indexOf(QChar(lineBreak)); at >= 0)
            lineEnd = std::min(lineEnd, at);
    }
    return prefix.left(lineEnd);
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::min<qsizetype>(m_columns.size(), std::numeric_limits<int>::max()));
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!holds(index))
        return {};
    const qint64 row = wholeRow(index.row());
    const RowPage* page = shownPageOf(row);
    if (!page) {
        switch (role) {
        case Qt::DisplayRole:
            want(pageOfRow(row));
            return kPlaceholder;
        case PendingRole:
            return true;
        case Qt::ForegroundRole:
            return m_failedPages.contains(pageOfRow(row)) ? unreadColor() : placeholderColor();
        default:
            return {};
        }
    }
    const qsizetype rowInPage = row - page->first;
    // Past a page's rows: the rest of a page that failed, or rows gone since they were counted.
    if (rowInPage >= page->rowCount() || index.column() >= page->columnCount) {
        const bool unread = isUnread(row, page);
        switch (role) {
        case Qt::DisplayRole:
            return unread ? kPlaceholder : QString();
        case Qt::ForegroundRole:
            return unread ? QVariant(unreadColor()) : QVariant();
        default:
            return {};
        }
    }
    if (page->isNotUtf8(rowInPage, index.column()))
        return notUtf8Data(page->cell(rowInPage, index.column()), role);
    return cellData(page->cell(rowInPage, index.column()), page->type(rowInPage, index.column()), role);
}

QVariant ResultTableModel::notUtf8Data(const QString& size, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return notUtf8Text(size);
    case TypeRole:
        return SQLITE_TEXT;
    case PendingRole:
        return false;
    case Qt::ForegroundRole:
        return dimColor();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignLeft);
    default:
        return {};
    }
}

QVariant ResultTableModel::cellData(const QString& value, int type, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return cellText(value, type);
    case Qt::EditRole:
        return value.isNull() ? QString(QLatin1StringView("")) : value;
    case Qt::ToolTipRole:
        // The whole prefix kept, line breaks included, for a cell cut to fit.
        return type == SQLITE_TEXT ? QVariant(value) : QVariant();
    case TypeRole:
        return type;
    case PendingRole:
        return false;
    case Qt::FontRole:
        return type == SQLITE_NULL ? QVariant(m_nullFont) : QVariant();
    case Qt::ForegroundRole:
        return type == SQLITE_NULL || type == SQLITE_BLOB ? QVariant(dimColor()) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (type == SQLITE_INTEGER || type == SQLITE_FLOAT ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QString ResultTableModel::cellText(const QString& value, int type)
{
    switch (type) {
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    case SQLITE_BLOB:
        return CopyText::blobText(value.toLongLong());
    default:
        return shownText(value);
    }
}

QString ResultTableModel::notUtf8Text(const QString& size)
{
    return CopyText::notUtf8Text(size.isEmpty() ? std::nullopt : std::optional<qint64>(size.toLongLong()));
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section]) : QVariant();
    return RowWindowModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const
{
    if (!holds(index))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return isEditable(index) ? flags | Qt::ItemIsEditable : flags;
}

std::optional<ResultTableModel::WholeValue> ResultTableModel::wholeValue(const QModelIndex& index) const
{
    if (!holds(index))
        return std::nullopt;
    const qint64 row = wholeRow(index.row());
    const RowPage* page = pageOf(row);
    if (!page || row - page->first >= page->rowCount() || index.column() >= page->columnCount)
        return std::nullopt;
    const qsizetype rowInPage = row - page->first;
    const int type = page->type(rowInPage, index.column());
    const QString& cell = page->cell(rowInPage, index.column());
    // Fewer UTF-16 units than the prefix has characters: nothing was cut off. A BLOB's cell
    // holds its size, and bytes that are not UTF-8 have no text.
    if (type == SQLITE_BLOB || page->isNotUtf8(rowInPage, index.column()) || cell.size() >= RowSource::kCellPrefix)
        return std::nullopt;
    return WholeValue{type, cell};
}

qint64 ResultTableModel::estimatedCharacters(qint64 rows, const QList<int>& columns) const
{
    qint64 sampled = 0;
    qint64 characters = 0;
    for (const RowPage& page : m_pages) {
        for (qsizetype row = 0; row < page.rowCount(); ++row) {
            ++sampled;
            for (const int column : columns)
                characters += column < page.columnCount ? page.cell(row, column).size() + 1 : 1;
        }
    }
    // A cell keeps only the first characters of a long value: the estimate is a floor.
    return sampled == 0 ? 0 : characters * rows / sampled;
}

void ResultTableModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool ResultTableModel::isEditable(const QModelIndex& index) const
{
    // A value the page holds whole, of a row that has a key to find it by.
    const RowPage* page = holds(index) && !m_readOnly ? pageOf(wholeRow(index.row())) : nullptr;
    return page && page->keyCount > 0 && wholeValue(index).has_value();
}

bool ResultTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isEditable(index))
        return false;
    const QString text = value.toString();
    if (text != data(index, Qt::EditRole).toString())
        emit cellEdited(wholeRow(index.row()), index.column(), text);
    return false;
}

QVariantList ResultTableModel::keyOf(qint64 row) const
{
    const RowPage* page = pageOf(row);
    if (!page || row - page->first >= page->rowCount())
        return {};
    return page->keyOf(row - page->first);
}

bool ResultTableModel::holds(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < m_columns.size();
}

bool ResultTableModel::isUnread(qint64 row, const RowPage* page) const
{
    // A page that failed part-way holds the rows before the failure; the rest could not be read.
    return row - page->first >= page->rowCount() && m_failedPages.contains(pageOfRow(row));
}

const RowPage* ResultTableModel::pageOf(qint64 row) const
{
    const auto found = m_pages.constFind(pageOfRow(row));
    return found == m_pages.cend() ? nullptr : &found.value();
}

const RowPage* ResultTableModel::shownPageOf(qint64 row) const
{
    if (const RowPage* page = pageOf(row))
        return page;
    const auto stale = m_stalePages.constFind(pageOfRow(row));
    if (stale == m_stalePages.cend())
        return nullptr;
    want(stale.key());
    return &stale.value();
}

void ResultTableModel::want(qint64 page) const
{
    m_lastWanted = page;
    if (m_wanted.contains(page) || m_failedPages.contains(page))
        return;
    m_wanted.append(page);
    // The worker drops requests beyond the same bound, the oldest first.
    while (m_wanted.size() > SqlWorker::kMaxWaitingPages)
        m_wanted.removeFirst();
    emit const_cast<ResultTableModel*>(this)->pageWanted(m_shownTicket, page);
}

void ResultTableModel::store(const RowPage& page)
{
    const qint64 index = pageOfRow(page.first);
    if (const auto old = m_pages.constFind(index); old != m_pages.cend())
        m_cachedBytes -= old->byteSize();
    m_pages.insert(index, page);
    m_cachedBytes += page.byteSize();
}

void ResultTableModel::dropFarPages(qint64 nearPage)
{
    // The pages around the one asked for last are on screen: they stay even when they alone
    // take more memory than the bound, or the rows in view would be read again and again.
    const auto far = [nearPage](qint64 page) { return std::abs(page - nearPage) > 1; };
    while (m_pages.size() > kMaxPages || m_cachedBytes > kMaxCachedBytes) {
        auto farthest = m_pages.end();
        for (auto page = m_pages.begin(); page != m_pages.end(); ++page) {
            if (far(page.key()) && (farthest == m_pages.end() || std::abs(page.key() - nearPage) > std::abs(farthest.key() - nearPage)))
                farthest = page;
        }
        if (farthest == m_pages.end())
            return;
        m_cachedBytes -= farthest->byteSize();
        m_pages.erase(farthest);
    }
}

void ResultTableModel::announceRows(qint64 first, qint64 count)
{
    const qint64 top = std::max(first, windowStart());
    const qint64 bottom = std::min(first + count, windowStart() + rowCount());
    if (top >= bottom || m_columns.isEmpty())
        return;
    emit dataChanged(index(int(top - windowStart()), 0), index(int(bottom - 1 - windowStart()), columnCount() - 1));
}
