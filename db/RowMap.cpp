#include "db/RowMap.h"

#include <QSet>

#include <algorithm>

namespace {

// Each end offset takes two UTF-16 units at the head of the block. A position
// without a value stores -(end + 1), so the next position still finds its start.
constexpr qsizetype kUnitsPerEnd = 2;

qint32 readEnd(const QChar* units)
{
    return qint32(quint32(units[0].unicode()) | (quint32(units[1].unicode()) << 16));
}

void writeEnd(QChar* units, qint32 end)
{
    units[0] = QChar(char16_t(quint32(end) & 0xffff));
    units[1] = QChar(char16_t(quint32(end) >> 16));
}

}  // namespace

RowMap::Columns::Columns(const QStringList& columnNames)
    : names(columnNames)
{
    for (qsizetype position = 0; position < names.size(); ++position)
        positionOf.insert(names[position], position);
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            keyPositions.append(positionOf.value(name));
        }
    }
}

RowMap::RowMap() = default;

RowMap::RowMap(QExplicitlySharedDataPointer<const Columns> columns, QString block)
    : m_columns(std::move(columns)), m_block(std::move(block))
{
}

bool RowMap::contains(const QString& column) const
{
    return positionWithEntry(column) >= 0;
}

QString RowMap::value(const QString& column) const
{
    const qsizetype position = positionWithEntry(column);
    if (position < 0)
        return {};
    const qsizetype start = position == 0 ? 0 : endOf(position - 1);
    const qsizetype header = m_columns->names.size() * kUnitsPerEnd;
    return m_block.mid(header + start, endOf(position) - start);
}

qsizetype RowMap::size() const
{
    if (!m_columns)
        return 0;
    return std::count_if(m_columns->keyPositions.cbegin(), m_columns->keyPositions.cend(),
                         [this](qsizetype position) { return hasValueAt(position); });
}

QStringList RowMap::keys() const
{
    QStringList keys;
    if (!m_columns)
        return keys;
    for (qsizetype position : m_columns->keyPositions) {
        if (hasValueAt(position))
            keys.append(m_columns->names[position]);
    }
    return keys;
}

qsizetype RowMap::positionWithEntry(const QString& column) const
{
    if (!m_columns)
        return -1;
    const auto found = m_columns->positionOf.constFind(column);
    if (found == m_columns->positionOf.cend() || !hasValueAt(*found))
        return -1;
    return *found;
}

qint32 RowMap::storedEnd(qsizetype position) const
{
    return readEnd(m_block.constData() + position * kUnitsPerEnd);
}

bool RowMap::hasValueAt(qsizetype position) const
{
    return storedEnd(position) >= 0;
}

qsizetype RowMap::endOf(qsizetype position) const
{
    const qint32 end = storedEnd(position);
    return end >= 0 ? end : -qsizetype(end) - 1;
}

RowMap::Builder::Builder(const QStringList& columnNames)
    : m_columns(new Columns(columnNames)),
      // Each value is decoded on its own, and a leading byte-order mark is data, not a marker.
      m_decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
{
}

qsizetype RowMap::Builder::columnCount() const
{
    return m_columns->names.size();
}

RowMap RowMap::Builder::build(std::span<const QByteArrayView> utf8Values)
{
    const qsizetype count = columnCount();
    const auto valueAt = [&](qsizetype position) {
        return position < qsizetype(utf8Values.size()) ? utf8Values[position] : QByteArrayView();
    };
    qsizetype byteCount = 0;
    for (qsizetype position = 0; position < count; ++position)
        byteCount += valueAt(position).size();

    // UTF-8 never takes fewer bytes than UTF-16 takes units, so the block is large enough.
    const qsizetype header = count * kUnitsPerEnd;
    QString block(header + byteCount, Qt::Uninitialized);
    QChar* const values = block.data() + header;
    QChar* cursor = values;
    for (qsizetype position = 0; position < count; ++position) {
        const QByteArrayView bytes = valueAt(position);
        QChar* const end = bytes.isNull() ? cursor : m_decoder.appendToBuffer(cursor, bytes);
        const bool valid = !bytes.isNull() && !m_decoder.hasError();
        if (valid)
            cursor = end;
        else
            m_decoder.resetState();
        const qint32 offset = qint32(cursor - values);
        writeEnd(block.data() + position * kUnitsPerEnd, valid ? offset : -offset - 1);
    }
    block.truncate(header + (cursor - values));
    return RowMap(m_columns, std::move(block));
}
