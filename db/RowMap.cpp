#include "db/RowMap.h"

#include <QHash>
#include <QSet>

#include <algorithm>

struct RowMap::Columns
{
    explicit Columns(const QStringList& columnNames);

    QStringList names;                        // by position
    QHash<QString, qsizetype> positionOf;     // each name's last position
    QList<qsizetype> keyPositions;            // the position that counts for each distinct name
};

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

RowMap::RowMap(std::shared_ptr<const Columns> columns, QString text, Ends ends)
    : m_columns(std::move(columns)), m_text(std::move(text)), m_ends(std::move(ends))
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
    return m_text.mid(start, endOf(position) - start);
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

bool RowMap::hasValueAt(qsizetype position) const
{
    return m_ends[position] >= 0;
}

qsizetype RowMap::endOf(qsizetype position) const
{
    const qint32 end = m_ends[position];
    return end >= 0 ? end : -qsizetype(end) - 1;
}

RowMap::Builder::Builder(const QStringList& columnNames)
    : m_columns(std::make_shared<const Columns>(columnNames)),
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
    qsizetype byteCount = 0;
    for (qsizetype position = 0; position < count && position < qsizetype(utf8Values.size()); ++position)
        byteCount += utf8Values[position].size();

    // UTF-8 never takes fewer bytes than UTF-16 takes code units, so the block is large enough.
    QString text(byteCount, Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* cursor = begin;
    Ends ends(count);
    for (qsizetype position = 0; position < count; ++position) {
        const QByteArrayView bytes = position < qsizetype(utf8Values.size()) ? utf8Values[position] : QByteArrayView();
        QChar* const end = bytes.isNull() ? cursor : m_decoder.appendToBuffer(cursor, bytes);
        const bool valid = !bytes.isNull() && !m_decoder.hasError();
        if (valid)
            cursor = end;
        else
            m_decoder.resetState();
        ends[position] = valid ? qint32(cursor - begin) : -qint32(cursor - begin) - 1;
    }
    text.truncate(cursor - begin);
    return RowMap(m_columns, std::move(text), std::move(ends));
}
