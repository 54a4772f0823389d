#include "transfer/TypePass.h"

#include "transfer/RecordColumns.h"
#include "transfer/RecordReader.h"
#include "util/Localizer.h"

namespace {

// How many rows go between two reports of progress.
constexpr qint64 kReportRows = 4096;

QStringList sampleRow(const ImportRecord& record, RecordColumns& columns, const ImportOptions& options)
{
    QStringList row(columns.count());
    for (qsizetype field = 0; field < record.size(); ++field) {
        const int column = columns.columnOf(record, field, false);
        const std::string_view value = record.value(field);
        if (column < 0 || record.kind(field) == ImportRecord::Kind::Null || TypePass::isNullText(options, value))
            continue;
        row[column] = QString::fromUtf8(value.data(), qsizetype(value.size()));
        if (row[column].isNull())
            row[column] = QLatin1String("");
    }
    return row;
}

}  // namespace

bool TypePass::isNullText(const ImportOptions& options, std::string_view value)
{
    return options.nullText && std::string_view(options.nullText->constData(), size_t(options.nullText->size())) == value;
}

TypePass::Fit TypePass::fitOf(const ImportRecord& record, const RecordColumns& columns)
{
    if (columns.byKey())
        return Fit::Fits;
    if (record.isBlankLine() && columns.count() > 1)
        return Fit::Blank;
    return record.size() == columns.count() ? Fit::Fits : Fit::WrongLength;
}

QString TypePass::wrongLengthText(const ImportRecord& record, qsizetype columns)
{
    return Localizer::text("ImportWrongFieldCount").arg(record.line()).arg(record.size()).arg(columns);
}

TypePass::Result TypePass::run(const ImportOptions& options, qint64 sampleRows, qint64 rowLimit, const Progress& progress)
{
    Result result;
    const std::unique_ptr<RecordReader> reader = options.makeReader();
    if (!reader->open()) {
        result.error = reader->error();
        return result;
    }
    if (rowLimit >= 0)
        reader->setReadLimit(kFirstRowsBytes);
    RecordColumns columns(options.format);
    ImportRecord record;
    bool first = true;
    while ((rowLimit < 0 || result.rows < rowLimit) && reader->next(record)) {
        if (first && !columns.byKey()) {
            first = false;
            if (options.header) {
                columns.nameFromHeader(record);
                continue;
            }
            columns.nameByPosition(record.size());
        }
        switch (fitOf(record, columns)) {
        case Fit::Blank:
            continue;
        case Fit::WrongLength:
            if (options.badRows == ImportOptions::BadRows::Stop) {
                result.error = wrongLengthText(record, columns.count());
                return result;
            }
            ++result.badRows;
            if (options.badRows == ImportOptions::BadRows::Skip)
                continue;
            break;
        case Fit::Fits:
            break;
        }
        for (qsizetype field = 0; field < record.size(); ++field) {
            const int column = columns.columnOf(record, field, true);
            if (column >= 0 && !isNullText(options, record.value(field)))
                columns.observe(column, record.kind(field), record.value(field));
        }
        if (result.sample.size() < sampleRows)
            result.sample.append(sampleRow(record, columns, options));
        ++result.rows;
        if (progress && result.rows % kReportRows == 0 && !progress(reader->bytesRead(), reader->size(), result.rows)) {
            result.stopped = true;
            return result;
        }
    }
    if (!reader->error().isEmpty()) {
        result.error = reader->error();
        return result;
    }
    result.names = columns.names();
    for (int column = 0; column < columns.count(); ++column)
        result.types.append(columns.guessedType(column));
    // JSON rows sampled before a key was first seen lack its column.
    for (QStringList& row : result.sample)
        row.resize(columns.count());
    return result;
}
