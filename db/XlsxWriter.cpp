#include "db/XlsxWriter.h"

#include "db/ExportFormat.h"
#include "util/Localizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Integers within this size are exact as a double, which is all a cell's number is; larger
// ones are written as their digits, so that none changes.
constexpr sqlite3_int64 kExactInteger = sqlite3_int64(1) << 53;

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The rows going into the workbook: sheets are added as they fill up.
class SheetFiller
{
public:
    SheetFiller(lxw_workbook* workbook, const QStringList& columns, qint64 sheetRows)
        : m_workbook(workbook), m_columns(columns), m_sheetRows(sheetRows)
    {
        m_bold = workbook_add_format(workbook);
        format_set_bold(m_bold);
    }

    // The first sheet and its header: a workbook of no rows still shows the names.
    QString start() { return startSheet(); }

    // Writes one row; a value Excel cannot hold fails the export, with why.
    QString appendRow(sqlite3_stmt* statement)
    {
        if (m_row == m_sheetRows) {
            if (const QString failure = startSheet(); !failure.isEmpty())
                return failure;
        }
        const int count = sqlite3_column_count(statement);
        for (int column = 0; column < count; ++column) {
            const lxw_error written = writeValue(statement, column);
            if (written == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                return Localizer::text("ExportXlsxTooLong").arg(m_rowsWritten + 1).arg(m_columns.value(column));
            if (written != LXW_NO_ERROR)
                return QString::fromUtf8(lxw_strerror(written));
        }
        ++m_row;
        ++m_rowsWritten;
        return QString();
    }

private:
    QString startSheet()
    {
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        if (!m_sheet)
            return QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        for (int column = 0; column < int(m_columns.size()); ++column) {
            const QByteArray name = ExportFormat::validUtf8(m_columns[column].toUtf8());
            worksheet_write_string(m_sheet, 0, lxw_col_t(column), name.constData(), m_bold);
        }
        m_row = 1;
        return QString();
    }

    // `text` ends in a NUL (SQLite's texts and QByteArrays do), which libxlsxwriter reads up to.
    lxw_error writeText(int column, QByteArrayView text)
    {
        const auto write = [&](const char* utf8) {
            return worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(column), utf8, nullptr);
        };
        if (text.isValidUtf8())
            return write(text.data());
        return write(ExportFormat::validUtf8(text).constData());
    }

    lxw_error writeValue(sqlite3_stmt* statement, int column)
    {
        const auto row = lxw_row_t(m_row);
        const auto col = lxw_col_t(column);
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return LXW_NO_ERROR;  // an empty cell
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(statement, column);
            if (value > -kExactInteger && value < kExactInteger)
                return worksheet_write_number(m_sheet, row, col, double(value), nullptr);
            return writeText(column, QByteArray::number(value));
        }
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(statement, column);
            if (std::isfinite(value))
                return worksheet_write_number(m_sheet, row, col, value, nullptr);
            QByteArray text;  // a cell holds no infinity: written as the CSV writes it
            ExportFormat::appendReal(value, ExportFormat::RealDigits::Shortest, text);
            return writeText(column, text);
        }
        case SQLITE_BLOB: {
            QByteArray literal;
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            ExportFormat::appendHexLiteral(QByteArrayView(bytes, sqlite3_column_bytes(statement, column)), literal);
            return writeText(column, literal);
        }
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return writeText(column, QByteArrayView(text, sqlite3_column_bytes(statement, column)));
        }
        }
    }

    lxw_workbook* m_workbook;
    QStringList m_columns;
    qint64 m_sheetRows;
    lxw_format* m_bold = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    qint64 m_row = 0;          // the next row of the sheet
    qint64 m_rowsWritten = 0;  // of all sheets
};

}  // namespace

XlsxWriter::XlsxWriter(const QString& path, const QStringList& columns, qint64 sheetRows)
    : m_path(path), m_columns(columns), m_sheetRows(std::clamp<qint64>(sheetRows, 2, kMaxSheetRows))
{
}

ExportWriter::Outcome XlsxWriter::write(RowSource& source, const ExportWriter::ProgressHandler& onProgress) const
{
    if (m_columns.size() > kMaxColumns)
        return {SQLITE_MISUSE, Localizer::text("ExportXlsxTooManyColumns").arg(m_columns.size()), 0};
    // A name of our own beside the target, which libxlsxwriter writes when the workbook closes.
    QTemporaryFile placeholder(QFileInfo(m_path).absoluteDir().filePath(QStringLiteral(".herondesk-XXXXXX.xlsx")));
    if (!placeholder.open())
        return {SQLITE_CANTOPEN, placeholder.errorString(), 0};
    const QString partPath = placeholder.fileName();
    placeholder.close();
    const QByteArray partName = QFile::encodeName(partPath);
    QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpDir.data();
    options.use_zip64 = LXW_TRUE;  // a workbook of millions of rows may pass 4 GB unpacked
    Workbook workbook(workbook_new_opt(partName.constData(), &options));
    if (!workbook)
        return {SQLITE_CANTOPEN, Localizer::text("ExportXlsxCannotStart"), 0};

    SheetFiller sheets(workbook.get(), m_columns, m_sheetRows);
    qint64 rows = 0;
    QString failure = sheets.start();
    QElapsedTimer sinceReport;
    sinceReport.start();
    const RowSource::Outcome read = source.readWholeRows(0, std::numeric_limits<qint64>::max(), [&](sqlite3_stmt* statement) {
        if (!failure.isEmpty())
            return;
        failure = sheets.appendRow(statement);
        ++rows;
        if (sinceReport.elapsed() >= ExportWriter::kProgressMs) {
            sinceReport.restart();
            onProgress(rows);
        }
    });
    const lxw_error closed = workbook_close(workbook.release());
    const auto giveUp = [&](int code, const QString& message) {
        QFile::remove(partPath);
        return ExportWriter::Outcome{code, message, rows};
    };
    if (!read.ok())
        return giveUp(read.code, read.message);
    if (!failure.isEmpty())
        return giveUp(SQLITE_MISUSE, failure);
    if (closed != LXW_NO_ERROR)
        return giveUp(SQLITE_IOERR, QString::fromUtf8(lxw_strerror(closed)));
    // rename() replaces a file that is there in one step, as QSaveFile does for the others.
    if (std::rename(partName.constData(), QFile::encodeName(m_path).constData()) != 0)
        return giveUp(SQLITE_IOERR, QString::fromLocal8Bit(std::strerror(errno)));
    return {SQLITE_OK, QString(), rows};
}
