#pragma once

#include "transfer/ImportOptions.h"

#include <QList>
#include <QStringList>

#include <functional>

class ImportRecord;
class RecordColumns;

// Reads a file to import from end to end (or its first rows) and finds its columns and the
// type each column's values allow (see RecordColumns): the first of the import's two passes,
// and the dialog's preview.
class TypePass final
{
public:
    struct Result
    {
        QStringList names;
        QList<ImportOptions::ColumnType> types;  // as the values read allow
        QList<QStringList> sample;  // the first rows, as texts by column; a null string is NULL
        qint64 rows = 0;
        qint64 badRows = 0;  // of the wrong length, skipped or fitted
        QString error;       // with its line
        bool stopped = false;
        bool ok() const { return error.isEmpty() && !stopped; }
    };
    // Hears of the bytes read and the rows; false stops the pass.
    using Progress = std::function<bool(qint64 bytes, qint64 total, qint64 rows)>;

    // A pass over the first rows reads at most this many bytes.
    static constexpr qint64 kFirstRowsBytes = 16 << 20;

    // Reads up to `rowLimit` rows (all when negative; the first rows within kFirstRowsBytes
    // otherwise), keeping the first `sampleRows`.
    static Result run(const ImportOptions& options, qint64 sampleRows, qint64 rowLimit, const Progress& progress = {});

    // How a record fits the columns, for the options' handling of rows of the wrong length.
    enum class Fit { Fits, Blank, WrongLength };
    static Fit fitOf(const ImportRecord& record, const RecordColumns& columns);
    // The fault of a record of the wrong length, with its line.
    static QString wrongLengthText(const ImportRecord& record, qsizetype columns);
    // True when the value is the text that means NULL.
    static bool isNullText(const ImportOptions& options, std::string_view value);
};
