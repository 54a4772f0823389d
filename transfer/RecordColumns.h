#pragma once

#include "transfer/ImportOptions.h"
#include "transfer/ImportRecord.h"
#include "transfer/ValueShape.h"

#include <QStringList>

#include <string>
#include <unordered_map>
#include <vector>

// The columns of a file to import and where each field of a record goes: a CSV field by its
// position, a JSON member by its key (the columns being the keys in the order first seen).
// Also gathers, value by value, the type each column's values allow.
class RecordColumns final
{
public:
    explicit RecordColumns(ImportOptions::Format format);

    // The names from a header record, or "column1"… for as many fields; blank names and
    // names given twice are made unique.
    void nameFromHeader(const ImportRecord& header);
    void nameByPosition(qsizetype count);
    void setNames(const QStringList& names);
    QStringList names() const { return m_names; }
    qsizetype count() const { return m_names.size(); }
    bool byKey() const { return m_byKey; }

    // The column of a record's field; -1 for a key not known (unless `learn`, which adds it).
    int columnOf(const ImportRecord& record, qsizetype field, bool learn);

    // Notes a value of the column for its type; NULL and empty values say nothing.
    void observe(int column, ImportRecord::Kind kind, std::string_view value);
    // The type the values seen allow: INTEGER when every one was an integer, REAL when every
    // one was a number, TEXT otherwise (and when none was seen).
    ImportOptions::ColumnType guessedType(int column) const;

private:
    struct Guess
    {
        bool seen = false;
        bool integers = true;
        bool numbers = true;
    };
    void addColumn(const QString& name);

    bool m_byKey;
    QStringList m_names;
    std::unordered_map<std::string, int> m_keys;
    std::vector<Guess> m_guesses;
};
