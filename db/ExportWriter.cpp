#include "db/ExportWriter.h"

#include <QElapsedTimer>
#include <QSaveFile>

#include <limits>

#include <sqlite3.h>

bool ExportWriter::Outcome::ok() const
{
    return code == SQLITE_OK;
}

ExportWriter::ExportWriter(const QString& path, const ExportFormat& format) : m_path(path), m_format(format)
{
}

ExportWriter::Outcome ExportWriter::write(RowSource& source, const ProgressHandler& onProgress) const
{
    // A temporary file beside the target, put in its place only once complete; one that is
    // not committed is removed with the QSaveFile.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_format.head()) < 0)
        return {SQLITE_CANTOPEN, file.errorString(), 0};
    qint64 rows = 0;
    QByteArray buffer;
    buffer.reserve(kBufferBytes + kBufferBytes / 4);
    bool written = true;
    QElapsedTimer sinceReport;
    sinceReport.start();
    const RowSource::Outcome read = source.readWholeRows(0, std::numeric_limits<qint64>::max(), [&](sqlite3_stmt* statement) {
        m_format.appendRow(statement, buffer);
        ++rows;
        if (buffer.size() >= kBufferBytes) {
            written = written && file.write(buffer) == buffer.size();
            buffer.resize(0);  // keeps its capacity
        }
        if (sinceReport.elapsed() >= kProgressMs) {
            sinceReport.restart();
            onProgress(rows);
        }
    });
    if (!read.ok()) {
        file.cancelWriting();
        return {read.code, read.message, rows};
    }
    written = written && file.write(buffer) == buffer.size() && file.write(m_format.tail()) >= 0;
    if (!written || !file.commit()) {
        file.cancelWriting();
        return {SQLITE_IOERR, file.errorString(), rows};
    }
    return {SQLITE_OK, QString(), rows};
}
