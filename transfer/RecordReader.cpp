#include "transfer/RecordReader.h"

#include "util/Localizer.h"

#include <algorithm>

RecordReader::RecordReader(const QString& path, Utf8Stream::Encoding encoding) : m_stream(path, encoding)
{
}

RecordReader::~RecordReader() = default;

bool RecordReader::open()
{
    if (m_stream.open())
        return true;
    m_error = m_stream.error();
    return false;
}

void RecordReader::setReadLimit(qint64 bytes)
{
    m_readLimit = bytes;
    // What is read within a limit is a look at the first lines: small blocks do.
    m_stream.setBlockBytes(std::min<qint64>(kLimitedBlockBytes, Utf8Stream::kBlockBytes));
}

bool RecordReader::refill()
{
    m_buffer.erase(0, m_position);
    m_position = 0;
    while (m_buffer.empty()) {
        if (m_readLimit > 0 && m_stream.bytesRead() >= m_readLimit) {
            fail(Localizer::text("ImportFirstRowsTooLong").arg(m_readLimit >> 20));
            return false;
        }
        if (!m_stream.readBlock(m_buffer)) {
            if (!m_stream.error().isEmpty())
                fail(m_stream.error());
            return false;
        }
    }
    return true;
}

void RecordReader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

bool RecordReader::tooLong(size_t bytes, qint64 line)
{
    if (bytes <= kMaxRecordBytes)
        return false;
    fail(Localizer::text("ImportRecordTooLong").arg(line).arg(kMaxRecordBytes >> 20));
    return true;
}
