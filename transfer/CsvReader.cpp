#include "transfer/CsvReader.h"

#include "util/Localizer.h"

#include <algorithm>
#include <cstring>

CsvReader::CsvReader(const QString& path, Utf8Stream::Encoding encoding, char separator, char quote)
    : RecordReader(path, encoding), m_separator(static_cast<unsigned char>(separator)),
      m_quote(quote == 0 ? -1 : static_cast<unsigned char>(quote))
{
    m_endsField.fill(false);
    m_endsField[m_separator] = m_endsField['\n'] = m_endsField['\r'] = true;
}

void CsvReader::skipLineFeedAfterReturn()
{
    if (m_afterReturn && ensureBytes() && m_buffer[m_position] == '\n')
        ++m_position;
    m_afterReturn = false;
}

bool CsvReader::scanUnquoted(ImportRecord& record, bool& endsLine)
{
    const char* begin = m_buffer.data() + m_position;
    const char* end = m_buffer.data() + m_buffer.size();
    const char* at = begin;
    while (at < end && !m_endsField[static_cast<unsigned char>(*at)])
        ++at;
    record.append(begin, size_t(at - begin));
    m_position = size_t(at - m_buffer.data());
    if (at == end)
        return false;
    endsLine = *at != char(m_separator);
    if (endsLine) {
        m_afterReturn = *at == '\r';
        ++m_line;
    }
    ++m_position;
    return true;
}

bool CsvReader::scanQuoted(ImportRecord& record)
{
    const char* begin = m_buffer.data() + m_position;
    const char* end = m_buffer.data() + m_buffer.size();
    const auto* found = static_cast<const char*>(std::memchr(begin, m_quote, size_t(end - begin)));
    const char* at = found ? found : end;
    m_line += std::count(begin, at, '\n');
    record.append(begin, size_t(at - begin));
    m_position = size_t(at - m_buffer.data());
    if (at == end)
        return false;
    ++m_position;
    return true;
}

bool CsvReader::next(ImportRecord& record)
{
    skipLineFeedAfterReturn();
    record.beginRecord();
    if (!ensureBytes())
        return false;
    record.setLine(m_line);
    qint64 quoteLine = m_line;
    State state = State::FieldStart;
    for (;;) {
        if (!ensureBytes()) {
            if (!error().isEmpty())
                return false;
            if (state == State::Quoted) {
                fail(Localizer::text("ImportQuoteNeverCloses").arg(quoteLine));
                return false;
            }
            record.endField();
            return true;
        }
        switch (state) {
        case State::FieldStart:
            if (static_cast<unsigned char>(m_buffer[m_position]) == m_quote) {
                ++m_position;
                quoteLine = m_line;
                state = State::Quoted;
                break;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            bool endsLine = false;
            if (!scanUnquoted(record, endsLine)) {
                if (tooLong(record.byteCount(), record.line()))
                    return false;
                break;
            }
            record.endField();
            if (endsLine)
                return true;
            state = State::FieldStart;
            break;
        }
        case State::Quoted:
            if (scanQuoted(record))
                state = State::AfterQuote;
            else if (tooLong(record.byteCount(), record.line()))
                return false;
            break;
        case State::AfterQuote:
            if (static_cast<unsigned char>(m_buffer[m_position]) == m_quote) {
                record.append(char(m_quote));  // a doubled quote is one quote
                ++m_position;
                state = State::Quoted;
            } else {
                state = State::Unquoted;  // text after the closing quote is kept
            }
            break;
        }
    }
}
