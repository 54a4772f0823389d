#include "transfer/JsonReader.h"

#include "util/Localizer.h"

#include <algorithm>
#include <cstring>

namespace {

// Follows the brackets of a JSON text a byte at a time, strings and their escapes included,
// and tells when the bracket that opened first closes.
class Nesting
{
public:
    bool closes(char byte)
    {
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (byte == '\\')
                m_escaped = true;
            else if (byte == '"')
                m_inString = false;
        } else if (byte == '"') {
            m_inString = true;
        } else if (byte == '{' || byte == '[') {
            ++m_depth;
        } else if (byte == '}' || byte == ']') {
            return --m_depth == 0;
        }
        return false;
    }

private:
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

void appendUtf8(ImportRecord& record, char32_t code)
{
    if (code < 0x80) {
        record.append(char(code));
    } else if (code < 0x800) {
        record.append(char(0xC0 | (code >> 6)));
        record.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        record.append(char(0xE0 | (code >> 12)));
        record.append(char(0x80 | ((code >> 6) & 0x3F)));
        record.append(char(0x80 | (code & 0x3F)));
    } else {
        record.append(char(0xF0 | (code >> 18)));
        record.append(char(0x80 | ((code >> 12) & 0x3F)));
        record.append(char(0x80 | ((code >> 6) & 0x3F)));
        record.append(char(0x80 | (code & 0x3F)));
    }
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

}  // namespace

JsonReader::JsonReader(const QString& path, Utf8Stream::Encoding encoding) : RecordReader(path, encoding)
{
}

bool JsonReader::skipBetweenRecords()
{
    while (ensureBytes()) {
        const char byte = m_buffer[m_position];
        if (byte == '\n')
            ++m_line;
        if (isBlank(byte) || (m_layout == Layout::Array && byte == ',')) {
            ++m_position;
            continue;
        }
        return true;
    }
    return false;
}

bool JsonReader::next(ImportRecord& record)
{
    record.beginRecord();
    if (m_arrayEnded || !skipBetweenRecords()) {
        if (m_layout == Layout::Array && !m_arrayEnded && error().isEmpty())
            fail(Localizer::text("ImportJsonMalformed").arg(m_line));
        return false;
    }
    if (m_layout == Layout::Unknown) {
        m_layout = m_buffer[m_position] == '[' ? Layout::Array : Layout::Lines;
        if (m_layout == Layout::Array) {
            ++m_position;
            return next(record);
        }
    }
    if (m_layout == Layout::Array && m_buffer[m_position] == ']') {
        m_arrayEnded = true;
        return false;
    }
    if (m_buffer[m_position] != '{') {
        fail(Localizer::text("ImportJsonNotObject").arg(m_line));
        return false;
    }
    record.setLine(m_line);
    return collectObject() && parseObject(record);
}

bool JsonReader::collectObject()
{
    m_object.clear();
    m_objectLine = m_line;
    Nesting nesting;
    while (ensureBytes()) {
        const char* begin = m_buffer.data() + m_position;
        const char* end = m_buffer.data() + m_buffer.size();
        const char* at = begin;
        for (; at < end; ++at) {
            const char byte = *at;
            if (byte == '\n')
                ++m_line;
            if (nesting.closes(byte)) {
                ++at;
                m_object.append(begin, size_t(at - begin));
                m_position = size_t(at - m_buffer.data());
                return true;
            }
        }
        m_object.append(begin, size_t(at - begin));
        m_position = m_buffer.size();
        if (tooLong(m_object.size(), m_objectLine))
            return false;
    }
    if (error().isEmpty())
        fail(Localizer::text("ImportJsonNeverCloses").arg(m_objectLine));
    return false;
}

bool JsonReader::malformed()
{
    const qint64 line = m_objectLine + std::count(m_object.begin(), m_object.begin() + qsizetype(std::min(m_at, m_object.size())), '\n');
    fail(Localizer::text("ImportJsonMalformed").arg(line));
    return false;
}

void JsonReader::skipBlanks()
{
    while (m_at < m_object.size() && isBlank(m_object[m_at]))
        ++m_at;
}

bool JsonReader::expect(char wanted)
{
    skipBlanks();
    if (m_at >= m_object.size() || m_object[m_at] != wanted)
        return false;
    ++m_at;
    return true;
}

bool JsonReader::parseObject(ImportRecord& record)
{
    m_at = 0;
    if (!expect('{'))
        return malformed();
    skipBlanks();
    if (m_at < m_object.size() && m_object[m_at] == '}')
        return true;
    for (;;) {
        skipBlanks();
        if (!parseString(record))
            return malformed();
        record.endKey();
        if (!expect(':'))
            return malformed();
        skipBlanks();
        if (!parseValue(record))
            return malformed();
        if (expect(','))
            continue;
        if (expect('}'))
            return true;
        return malformed();
    }
}

bool JsonReader::parseString(ImportRecord& record)
{
    if (m_at >= m_object.size() || m_object[m_at] != '"')
        return false;
    ++m_at;
    while (m_at < m_object.size()) {
        const size_t plain = m_object.find_first_of("\"\\", m_at);
        if (plain == std::string::npos)
            return false;
        record.append(m_object.data() + m_at, plain - m_at);
        m_at = plain + 1;
        if (m_object[plain] == '"')
            return true;
        if (m_at >= m_object.size())
            return false;
        const char escape = m_object[m_at++];
        switch (escape) {
        case '"': record.append('"'); break;
        case '\\': record.append('\\'); break;
        case '/': record.append('/'); break;
        case 'b': record.append('\b'); break;
        case 'f': record.append('\f'); break;
        case 'n': record.append('\n'); break;
        case 'r': record.append('\r'); break;
        case 't': record.append('\t'); break;
        case 'u': {
            const auto readUnit = [this](char32_t& unit) {
                if (m_at + 4 > m_object.size())
                    return false;
                unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(m_object[m_at++]);
                    if (digit < 0)
                        return false;
                    unit = unit * 16 + char32_t(digit);
                }
                return true;
            };
            char32_t code = 0;
            if (!readUnit(code))
                return false;
            // A high surrogate followed by a low one is one character; alone, it is kept
            // as the replacement character.
            if (code >= 0xD800 && code < 0xDC00 && m_object.compare(m_at, 2, "\\u") == 0) {
                const size_t before = m_at;
                m_at += 2;
                char32_t low = 0;
                if (readUnit(low) && low >= 0xDC00 && low < 0xE000)
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                else
                    m_at = before;
            }
            appendUtf8(record, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool JsonReader::skipNested()
{
    // m_object from m_at is balanced up to the object's end: collectObject saw to that.
    Nesting nesting;
    for (; m_at < m_object.size(); ++m_at) {
        if (nesting.closes(m_object[m_at])) {
            ++m_at;
            return true;
        }
    }
    return false;
}

bool JsonReader::parseValue(ImportRecord& record)
{
    if (m_at >= m_object.size())
        return false;
    const char first = m_object[m_at];
    const auto literal = [this](const char* word) {
        const size_t length = std::strlen(word);
        if (m_object.compare(m_at, length, word) != 0)
            return false;
        m_at += length;
        return true;
    };
    if (first == '"') {
        if (!parseString(record))
            return false;
        record.endField(ImportRecord::Kind::Text);
    } else if (first == '{' || first == '[') {
        const size_t begin = m_at;
        if (!skipNested())
            return false;
        record.append(m_object.data() + begin, m_at - begin);
        record.endField(ImportRecord::Kind::Json);
    } else if (literal("true")) {
        record.append('1');
        record.endField(ImportRecord::Kind::Boolean);
    } else if (literal("false")) {
        record.append('0');
        record.endField(ImportRecord::Kind::Boolean);
    } else if (literal("null")) {
        record.endField(ImportRecord::Kind::Null);
    } else {
        const size_t end = m_object.find_first_not_of("0123456789+-.eE", m_at);
        const size_t stop = end == std::string::npos ? m_object.size() : end;
        if (stop == m_at)
            return false;
        record.append(m_object.data() + m_at, stop - m_at);
        m_at = stop;
        record.endField(ImportRecord::Kind::Number);
    }
    return true;
}
