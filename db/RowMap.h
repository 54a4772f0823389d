#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QVarLengthArray>

#include <memory>
#include <span>

// One row of a result: column name -> text, at most one entry per name.
//
// All rows of one result share one list of column names; a row keeps its
// values back to back in one text block, so a million rows cost one small
// allocation each instead of a hash table each. Values are matched to names
// by position; when a name occurs twice the later position is the one that
// counts, and a NULL there means the name has no entry.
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
    struct Columns;
    // End of each position's value in m_text; a position without a value
    // stores -(end + 1), so its end stays recoverable for the next position.
    using Ends = QVarLengthArray<qint32, 6>;

    RowMap(std::shared_ptr<const Columns> columns, QString text, Ends ends);

    qsizetype positionWithEntry(const QString& column) const;  // -1: no entry
    bool hasValueAt(qsizetype position) const;
    qsizetype endOf(qsizetype position) const;

    std::shared_ptr<const Columns> m_columns;
    QString m_text;
    Ends m_ends;
};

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
    std::shared_ptr<const Columns> m_columns;
    QStringDecoder m_decoder;
};
