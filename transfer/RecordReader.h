#pragma once

#include "transfer/ImportRecord.h"
#include "transfer/Utf8Stream.h"

#include <QString>

#include <string>

// Reads the records of a file to import one after the other, streamed: only the block being
// read and the record under way are held. CsvReader and JsonReader are its kinds.
class RecordReader
{
public:
    // The blocks read under a limit (setReadLimit).
    static constexpr qint64 kLimitedBlockBytes = 256 * 1024;
    // A record longer than this is a fault: held whole, it would take that much memory (a
    // quote that never closes would take the rest of the file).
    static constexpr size_t kMaxRecordBytes = 64 << 20;

    RecordReader(const QString& path, Utf8Stream::Encoding encoding);
    virtual ~RecordReader();
    Q_DISABLE_COPY_MOVE(RecordReader)

    // False, with error(), when the file cannot be read.
    bool open();
    // The next record; false at the end of the file, or on a fault, which error() then names
    // (with its line).
    virtual bool next(ImportRecord& record) = 0;
    QString error() const { return m_error; }
    qint64 bytesRead() const { return m_stream.bytesRead(); }
    qint64 size() const { return m_stream.size(); }
    // Reads no further than about this many bytes (0: to the end); a record that goes past
    // them is a fault.
    void setReadLimit(qint64 bytes);

protected:
    // Makes sure at least one byte is there to read at m_position; false at the end of the
    // file. Bytes before m_position are dropped when the buffer is refilled.
    bool ensureBytes()
    {
        return m_position < m_buffer.size() || refill();
    }
    bool refill();
    void fail(const QString& message);
    // True, with the fault of a record too long, once `bytes` pass kMaxRecordBytes.
    bool tooLong(size_t bytes, qint64 line);

    std::string m_buffer;
    size_t m_position = 0;
    qint64 m_line = 1;  // the line of the byte at m_position

private:
    Utf8Stream m_stream;
    qint64 m_readLimit = 0;
    QString m_error;
};
