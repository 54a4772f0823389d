#include "transfer/ImportJob.h"

#include "db/DB.h"
#include "db/TableInfo.h"
#include "transfer/RecordColumns.h"
#include "transfer/RecordReader.h"
#include "transfer/TypePass.h"
#include "transfer/ValueShape.h"
#include "util/Localizer.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

QString lastError(sqlite3* connection)
{
    return QString::fromUtf8(sqlite3_errmsg(connection));
}

bool execute(sqlite3* connection, const char* sql, WorkerTask::Outcome& outcome)
{
    const int code = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
        return true;
    outcome.code = code;
    outcome.message = lastError(connection);
    return false;
}

int pageCacheSize(sqlite3* connection)
{
    SqliteStatement read = prepareStatement(connection, QStringLiteral("PRAGMA cache_size"));
    return read && sqlite3_step(read.get()) == SQLITE_ROW ? sqlite3_column_int(read.get(), 0) : -2000;
}

void setPageCacheSize(sqlite3* connection, int size)
{
    const QByteArray sql = QByteArrayLiteral("PRAGMA cache_size = ") + QByteArray::number(size);
    sqlite3_exec(connection, sql.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

ImportJob::ImportJob(const ImportOptions& options) : m_options(options)
{
}

QString ImportJob::createTableSql(const QString& table, const QStringList& columns, const QList<ImportOptions::ColumnType>& types)
{
    QStringList definitions;
    for (qsizetype column = 0; column < columns.size(); ++column)
        definitions.append(DB::quoteIdentifier(columns[column]) + QLatin1Char(' ') + ImportOptions::typeName(types.value(column)));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(DB::quoteIdentifier(table), definitions.join(QStringLiteral(", ")));
}

WorkerTask::Outcome ImportJob::run(sqlite3* connection, const WorkerTask::Report& report)
{
    WorkerTask::Outcome outcome;
    // A stop rolls back everything the transaction holds: the import has one of its own.
    if (!sqlite3_get_autocommit(connection)) {
        outcome.code = SQLITE_MISUSE;
        outcome.message = Localizer::text("ImportInTransaction");
        return outcome;
    }
    if (!decideColumns(report, outcome))
        return outcome;
    if (!execute(connection, "BEGIN IMMEDIATE", outcome))
        return outcome;
    const int cacheSize = pageCacheSize(connection);
    setPageCacheSize(connection, -kCacheKiB);
    const bool inserted = prepareTarget(connection, outcome) && insertRows(connection, report, outcome) &&
                          execute(connection, "COMMIT", outcome);
    m_insert.reset();
    // An interrupted statement may have rolled the transaction back already.
    if (!inserted && !sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    setPageCacheSize(connection, cacheSize);
    if (!inserted)
        outcome.count = 0;
    return outcome;
}

bool ImportJob::decideColumns(const WorkerTask::Report& report, WorkerTask::Outcome& outcome)
{
    if (!m_options.columns.isEmpty() && m_options.typesDecided(m_options.columns.size())) {
        m_columns = m_options.columns;
        m_types = m_options.types.mid(0, m_columns.size());
        return true;
    }
    const TypePass::Result pass = TypePass::run(m_options, 0, -1, [&report](qint64 bytes, qint64 total, qint64 rows) {
        return report({bytes, total, rows, Scanning});
    });
    if (!pass.ok()) {
        outcome.code = pass.stopped ? SQLITE_INTERRUPT : SQLITE_ERROR;
        outcome.message = pass.stopped ? QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)) : pass.error;
        return false;
    }
    m_columns = pass.names;
    m_types = pass.types;
    // The user's choice wins over what the values allow.
    for (qsizetype column = 0; column < m_types.size() && column < m_options.types.size(); ++column) {
        if (m_options.types[column] != ImportOptions::ColumnType::Detect)
            m_types[column] = m_options.types[column];
    }
    return true;
}

bool ImportJob::prepareTarget(sqlite3* connection, WorkerTask::Outcome& outcome)
{
    QStringList targetColumns = m_columns;
    if (m_options.target == ImportOptions::Target::NewTable) {
        const QByteArray create = createTableSql(m_options.table, m_columns, m_types).toUtf8();
        if (!execute(connection, create.constData(), outcome))
            return false;
    } else {
        const std::optional<QStringList> existing = TableInfo::columns(connection, m_options.table);
        if (!existing || existing->isEmpty()) {
            outcome.code = SQLITE_ERROR;
            outcome.message = Localizer::text("ImportNoSuchTable").arg(m_options.table);
            return false;
        }
        if (m_options.target == ImportOptions::Target::ExistingByPosition) {
            if (m_columns.size() > existing->size()) {
                outcome.code = SQLITE_ERROR;
                outcome.message = Localizer::text("ImportTooManyColumns").arg(m_columns.size()).arg(m_options.table).arg(existing->size());
                return false;
            }
            targetColumns = existing->mid(0, m_columns.size());
        } else {
            for (QString& column : targetColumns) {
                const auto match = std::find_if(existing->begin(), existing->end(), [&column](const QString& name) {
                    return name.compare(column, Qt::CaseInsensitive) == 0;
                });
                if (match == existing->end()) {
                    outcome.code = SQLITE_ERROR;
                    outcome.message = Localizer::text("ImportColumnNotInTable").arg(column, m_options.table);
                    return false;
                }
                column = *match;
            }
        }
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(DB::quoteIdentifier(m_options.table), DB::quoteIdentifierList(targetColumns),
                                    QStringList(targetColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    m_insert = prepareStatement(connection, insert);
    m_bound.assign(size_t(targetColumns.size()), false);
    if (!m_insert) {
        outcome.code = sqlite3_errcode(connection);
        outcome.message = lastError(connection);
        return false;
    }
    return true;
}

void ImportJob::bindRecord(const ImportRecord& record, RecordColumns& columns)
{
    sqlite3_stmt* insert = m_insert.get();
    // A column no field of the record names (a missing key, a short row) is NULL; binding
    // only those, not clearing every binding first, saves a call into SQLite a row.
    std::fill(m_bound.begin(), m_bound.end(), false);
    for (qsizetype field = 0; field < record.size(); ++field) {
        const int column = columns.columnOf(record, field, false);
        if (column < 0)
            continue;  // a field past the columns of a fitted row
        m_bound[size_t(column)] = true;
        const std::string_view value = record.value(field);
        const int parameter = column + 1;
        const ImportRecord::Kind kind = record.kind(field);
        if (kind == ImportRecord::Kind::Null || TypePass::isNullText(m_options, value)) {
            sqlite3_bind_null(insert, parameter);
            continue;
        }
        if (kind == ImportRecord::Kind::Boolean) {
            sqlite3_bind_int(insert, parameter, value == "1" ? 1 : 0);
            continue;
        }
        const ImportOptions::ColumnType type = m_types[column];
        if ((kind == ImportRecord::Kind::Raw || kind == ImportRecord::Kind::Number) && !value.empty() &&
            type != ImportOptions::ColumnType::Text) {
            const ValueShape shape = ValueShape::of(value);
            if (shape.kind() == ValueShape::Kind::Integer && type == ImportOptions::ColumnType::Integer) {
                sqlite3_bind_int64(insert, parameter, shape.integer());
                continue;
            }
            if (shape.kind() != ValueShape::Kind::Text) {
                sqlite3_bind_double(insert, parameter,
                                    shape.kind() == ValueShape::Kind::Integer ? double(shape.integer()) : shape.real());
                continue;
            }
        }
        // The bytes stay where they are until the row is stepped.
        sqlite3_bind_text(insert, parameter, value.data(), int(value.size()), SQLITE_STATIC);
    }
    for (size_t column = 0; column < m_bound.size(); ++column) {
        if (!m_bound[column])
            sqlite3_bind_null(insert, int(column) + 1);
    }
}

bool ImportJob::insertRows(sqlite3* connection, const WorkerTask::Report& report, WorkerTask::Outcome& outcome)
{
    const std::unique_ptr<RecordReader> reader = m_options.makeReader();
    if (!reader->open()) {
        outcome.code = SQLITE_CANTOPEN;
        outcome.message = reader->error();
        return false;
    }
    RecordColumns columns(m_options.format);
    columns.setNames(m_columns);
    ImportRecord record;
    bool first = !columns.byKey() && m_options.header;
    qint64 skipped = 0;
    QStringList skippedLines;
    sqlite3_stmt* insert = m_insert.get();
    while (reader->next(record)) {
        if (first) {
            first = false;  // the header
            continue;
        }
        const TypePass::Fit fit = TypePass::fitOf(record, columns);
        if (fit == TypePass::Fit::Blank)
            continue;
        if (fit == TypePass::Fit::WrongLength && m_options.badRows != ImportOptions::BadRows::Fit) {
            if (m_options.badRows == ImportOptions::BadRows::Stop) {
                outcome.code = SQLITE_ERROR;
                outcome.message = TypePass::wrongLengthText(record, columns.count());
                return false;
            }
            if (++skipped <= kListedLines)
                skippedLines.append(QString::number(record.line()));
            continue;
        }
        bindRecord(record, columns);
        const int code = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (code != SQLITE_DONE) {
            outcome.code = code;
            outcome.message = code == SQLITE_INTERRUPT ? lastError(connection)
                                                       : Localizer::text("ImportLineFailed").arg(record.line()).arg(lastError(connection));
            return false;
        }
        ++outcome.count;
        if (outcome.count % kReportRows == 0 && !report({reader->bytesRead(), reader->size(), outcome.count, Inserting})) {
            outcome.code = SQLITE_INTERRUPT;
            outcome.message = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
            return false;
        }
    }
    if (!reader->error().isEmpty()) {
        outcome.code = SQLITE_ERROR;
        outcome.message = reader->error();
        return false;
    }
    // A stop that came after the last look still keeps the rows out.
    if (!report({reader->bytesRead(), reader->size(), outcome.count, Inserting})) {
        outcome.code = SQLITE_INTERRUPT;
        outcome.message = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
        return false;
    }
    if (skipped > 0) {
        QString lines = skippedLines.join(QStringLiteral(", "));
        if (skipped > kListedLines)
            lines += QStringLiteral(", …");
        outcome.notes.append(Localizer::text("ImportSkippedRows").arg(skipped).arg(lines));
    }
    return true;
}
