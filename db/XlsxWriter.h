#pragma once

#include "db/ExportWriter.h"
#include "db/RowSource.h"

#include <QString>
#include <QStringList>

// Writes every row of a source to an Excel workbook (.xlsx): a header row of the names, then
// a row per row, numbers as numbers and texts as texts. The workbook is written row by row
// (libxlsxwriter's constant-memory mode), so memory stays flat however many rows there are;
// past a sheet's 1,048,576 rows the rows go on in a new sheet under the header again. The
// workbook goes to a temporary file beside the target and takes its name once complete: a
// failure, or a read that was stopped, leaves no file.
class XlsxWriter final
{
public:
    // The longest text a cell holds, in characters.
    static constexpr qsizetype kMaxCellCharacters = 32767;
    // The rows a sheet holds, its header included.
    static constexpr qint64 kMaxSheetRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    // `sheetRows`: the rows a sheet takes, its header included, before the next one begins.
    XlsxWriter(const QString& path, const QStringList& columns, qint64 sheetRows = kMaxSheetRows);

    ExportWriter::Outcome write(RowSource& source, const ExportWriter::ProgressHandler& onProgress) const;

private:
    QString m_path;
    QStringList m_columns;
    qint64 m_sheetRows;
};
