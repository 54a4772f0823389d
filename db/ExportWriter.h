#pragma once

#include "db/ExportFormat.h"
#include "db/RowSource.h"

#include <QString>

#include <functional>

// Writes every row of a source to a file in an export format, whole values, streamed in
// pieces so that memory stays flat however many rows there are. The rows go to a temporary
// file beside the target, which takes the target's name only once every row is written:
// a failure, or a read that was stopped, leaves no file at all.
class ExportWriter final
{
public:
    // Rows are written to the file in pieces of about this size.
    static constexpr qsizetype kBufferBytes = 1 << 20;
    // How often, at most, the rows written so far are reported.
    static constexpr int kProgressMs = 100;

    struct Outcome
    {
        int code = 0;  // SQLite's result code: SQLITE_OK, the read's failure, or SQLITE_CANTOPEN / SQLITE_IOERR
        QString message;
        qint64 rows = 0;  // the rows written; all of them when the outcome is SQLITE_OK
        bool ok() const;
    };
    using ProgressHandler = std::function<void(qint64 rows)>;

    ExportWriter(const QString& path, const ExportFormat& format);

    // Reads every row of `source` and writes it; `onProgress` hears of the rows written now
    // and then.
    Outcome write(RowSource& source, const ProgressHandler& onProgress) const;

private:
    QString m_path;
    ExportFormat m_format;
};
