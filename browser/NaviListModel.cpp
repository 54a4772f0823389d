#include "browser/NaviListModel.h"

#include "util/Localizer.h"
#include "util/MiscTool.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

namespace {

constexpr int kIconSize = 64;

// The entry's own icon, greyed, with a round badge over its lower right corner (where the
// good entry's check mark is): a mark on a colour.
QIcon withBadge(const QIcon& icon, const QColor& colour, const QString& mark)
{
    QPixmap canvas(kIconSize, kIconSize);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(canvas.rect(), icon.pixmap(kIconSize, kIconSize, QIcon::Disabled));
    const QRectF badge(kIconSize * 0.44, kIconSize * 0.44, kIconSize * 0.54, kIconSize * 0.54);
    painter.setPen(QPen(Qt::white, kIconSize / 16.0));
    painter.setBrush(colour);
    painter.drawEllipse(badge);
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(badge.height() * 0.75));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, mark);
    painter.end();
    return QIcon(canvas);
}

// The entry's own icon with a padlock over its lower right corner: the file is open read-only.
QIcon withLock(const QIcon& icon)
{
    QPixmap canvas(kIconSize, kIconSize);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(canvas.rect(), icon.pixmap(kIconSize, kIconSize));
    const QColor lock(0x2C, 0x5A, 0x8C);
    const QRectF body(kIconSize * 0.52, kIconSize * 0.64, kIconSize * 0.44, kIconSize * 0.34);
    const QRectF shackle(kIconSize * 0.59, kIconSize * 0.42, kIconSize * 0.30, kIconSize * 0.40);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, kIconSize / 8.0));
    painter.drawArc(shackle, 0, 180 * 16);
    painter.setPen(QPen(lock, kIconSize / 14.0));
    painter.drawArc(shackle, 0, 180 * 16);
    painter.setPen(QPen(Qt::white, kIconSize / 24.0));
    painter.setBrush(lock);
    painter.drawRoundedRect(body, kIconSize / 16.0, kIconSize / 16.0);
    painter.end();
    return QIcon(canvas);
}

const char* readOnlyKey(ReadOnlyOpen::Reason reason)
{
    switch (reason) {
    case ReadOnlyOpen::Reason::FileNotWritable:
        return "EntryReadOnlyFile";
    case ReadOnlyOpen::Reason::FolderNotWritable:
        return "EntryReadOnlyFolder";
    case ReadOnlyOpen::Reason::Asked:
    case ReadOnlyOpen::Reason::None:
        break;
    }
    return "EntryReadOnly";
}

const char* problemKey(DatabaseFile::State state)
{
    switch (state) {
    case DatabaseFile::State::Missing:
        return "EntryMissing";
    case DatabaseFile::State::NotAFile:
        return "EntryNotAFile";
    case DatabaseFile::State::Unreadable:
        return "EntryUnreadable";
    case DatabaseFile::State::NotADatabase:
        return "EntryNotADatabase";
    case DatabaseFile::State::Database:
        break;
    }
    return nullptr;
}

}  // namespace

NaviListModel::NaviListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int NaviListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int NaviListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant NaviListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const NaviItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case Qt::ToolTipRole:
        return toolTipOf(index.row());
    case Qt::DecorationRole:
        return iconOf(index.row());
    case Qt::FontRole: {
        QFont font;
        font.setBold(index.row() == m_boldRow);
        return font;
    }
    case ItemRole:
        return itemMap(item);
    default:
        return {};
    }
}

Qt::ItemFlags NaviListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

const QList<NaviItem>& NaviListModel::items() const
{
    return m_items;
}

void NaviListModel::append(const NaviItem& item)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append(item);
    ++m_nameCounts[item.name];
    endInsertRows();
}

bool NaviListModel::containsName(const QString& name) const
{
    return m_nameCounts.value(name) > 0;
}

int NaviListModel::rowOfPath(const QString& path) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (!path.isEmpty() && pathOf(row) == path)
            return row;
    }
    return -1;
}

QString NaviListModel::pathOf(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    const NaviItem& item = m_items[row];
    return item.isRemote() ? item.address : MiscTool::bookmarkedPath(item.bookmark);
}

bool NaviListModel::isRemote(int row) const
{
    return row >= 0 && row < m_items.size() && m_items[row].isRemote();
}

DatabaseFile::State NaviListModel::stateOf(int row) const
{
    const NaviItem& item = m_items.at(row);
    // A network database is no file: what the server says of it comes when it is opened.
    if (item.isRemote())
        return DatabaseFile::State::Database;
    if (!item.state)
        item.state = DatabaseFile::check(pathOf(row));
    return *item.state;
}

void NaviListModel::recheck(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].state.reset();
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole, Qt::ToolTipRole});
}

QIcon NaviListModel::iconOf(int row) const
{
    const NaviItem& item = m_items.at(row);
    const DatabaseFile::State state = stateOf(row);
    if (state == DatabaseFile::State::Database && isReadOnly(row)) {
        const QString key = QString::number(item.icon.cacheKey()) + QStringLiteral("/lock");
        if (const auto made = m_badgedIcons.constFind(key); made != m_badgedIcons.cend())
            return *made;
        return *m_badgedIcons.insert(key, withLock(item.icon));
    }
    if (state == DatabaseFile::State::Database)
        return item.icon;
    // Painted once for each icon and state, not at every repaint.
    const QString key = QString::number(item.icon.cacheKey()) + QLatin1Char('/') + QString::number(int(state));
    if (const auto made = m_badgedIcons.constFind(key); made != m_badgedIcons.cend())
        return *made;
    QIcon badged;
    switch (state) {
    case DatabaseFile::State::Missing:
        badged = withBadge(item.icon, QColor(0xC0, 0x39, 0x2B), QStringLiteral("✕"));
        break;
    case DatabaseFile::State::Unreadable:
        badged = withBadge(item.icon, QColor(0xC0, 0x39, 0x2B), QStringLiteral("!"));
        break;
    case DatabaseFile::State::NotAFile:
    case DatabaseFile::State::NotADatabase:
    case DatabaseFile::State::Database:
        badged = withBadge(item.icon, QColor(0xD3, 0x84, 0x00), QStringLiteral("?"));
        break;
    }
    m_badgedIcons.insert(key, badged);
    return badged;
}

QString NaviListModel::toolTipOf(int row) const
{
    if (isRemote(row))
        return remoteToolTip(m_items.at(row).address);
    const QString path = pathOf(row);
    if (path.isEmpty())
        return m_items.at(row).name;
    QString problem = problemText(stateOf(row));
    if (problem.isEmpty() && isReadOnly(row))
        problem = Localizer::text(readOnlyKey(m_items.at(row).openedReadOnly));
    return problem.isEmpty() ? path : path + QLatin1Char('\n') + problem;
}

void NaviListModel::setReadOnly(int row, bool readOnly)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].readOnly = readOnly;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole, Qt::ToolTipRole});
}

void NaviListModel::setOpenedReadOnly(int row, ReadOnlyOpen::Reason reason)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].openedReadOnly = reason;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole, Qt::ToolTipRole});
}

bool NaviListModel::isReadOnly(int row) const
{
    if (row < 0 || row >= m_items.size() || m_items[row].isRemote())
        return false;
    return m_items[row].readOnly || m_items[row].openedReadOnly != ReadOnlyOpen::Reason::None;
}

QString NaviListModel::problemText(DatabaseFile::State state)
{
    const char* key = problemKey(state);
    return key ? Localizer::text(key) : QString();
}

void NaviListModel::remove(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    if (--m_nameCounts[m_items[row].name] <= 0)
        m_nameCounts.remove(m_items[row].name);
    m_items.removeAt(row);
    if (m_boldRow == row)
        m_boldRow = -1;
    else if (m_boldRow > row)
        --m_boldRow;
    endRemoveRows();
}

void NaviListModel::setBoldRow(int row)
{
    if (row == m_boldRow)
        return;
    const int previous = m_boldRow;
    m_boldRow = row;
    for (int changed : {previous, row}) {
        if (changed >= 0 && changed < m_items.size())
            emit dataChanged(index(changed, 0), index(changed, 0), {Qt::FontRole});
    }
}

QVariant NaviListModel::itemMap(const NaviItem& item) const
{
    // Entries are set in the order icon, name, path; an absent bookmark ends the record.
    QVariantMap map{{kIconKey, item.icon}, {kNameKey, item.name}};
    if (item.isRemote())
        map.insert(kFilePath, item.address);
    else if (!item.bookmark.isNull())
        map.insert(kFilePath, item.bookmark);
    return map;
}

QString NaviListModel::remoteToolTip(const QString& address)
{
    // dqlite://host:port[,host:port...]/name: the servers are what the user may want to see.
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    const QString rest = schemeEnd < 0 ? address : address.mid(schemeEnd + 3);
    const QStringList servers = rest.section(QLatin1Char('/'), 0, 0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return address + QLatin1Char('\n') + Localizer::text("ClusterEntryServers").arg(servers.join(QStringLiteral(", ")));
}
