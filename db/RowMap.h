#pragma once

#include <QByteArrayView>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <span>

// One row of a result: column name -> text, at most one entry per name.
//
// All rows of one result share one list of column names; a row keeps its
// values back to back in one text block, so a million rows cost one small
// allocation each instead of a hash table each. Values are matched to names
// by position; when a name occurs twice the later position is the one that
// counts, and a NULL there means the name has no entry.
//
// The block starts with the end offset of each position's value, two UTF-16
// units per offset, followed by the values themselves.
class RowMap
{
public:
    class Builder;

    RowMap();

    bool contains(const QString& column) const;
    QString value(const QString& column) const;  // empty text when there is no entry
    qsizetype size() const;                      // number of entries
    QStringList keys() const;                    // in the order the names first occur

private:
    // The column names that every row of one result shares.
    struct Columns : QSharedData
    {
        explicit Columns(const QStringList& columnNames);

        QStringList names;                     // by position
        QHash<QString, qsizetype> positionOf;  // each name's last position
        QList<qsizetype> keyPositions;         // the position that counts for each distinct name
    };

    RowMap(QExplicitlySharedDataPointer<const Columns> columns, QString block);

    qsizetype positionWithEntry(const QString& column) const;  // -1: no entry
    qint32 storedEnd(qsizetype position) const;
    bool hasValueAt(qsizetype position) const;
    qsizetype endOf(qsizetype position) const;  // offset in the block, past the header

    QExplicitlySharedDataPointer<const Columns> m_columns;
    QString m_block;
};

Q_DECLARE_TYPEINFO(RowMap, Q_RELOCATABLE_TYPE);

using RowList = QList<RowMap>;

// Makes the rows of one result; every row it builds shares its column names.
class RowMap::Builder
{
public:
    explicit Builder(const QStringList& columnNames);

    qsizetype columnCount() const;

    // One value per column, as raw UTF-8 bytes. A null view (SQL NULL, or a
    // position the statement does not yield) and bytes that are not valid
    // UTF-8 give the name no entry.
    RowMap build(std::span<const QByteArrayView> utf8Values);

private:
    QExplicitlySharedDataPointer<const Columns> m_columns;
    QStringDecoder m_decoder;
};
