#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

// One record read from a file to import: its fields as UTF-8 bytes, each with what kind of
// value it holds, and for JSON the key each came under. The bytes live in the record and are
// reused from one record to the next, so reading a file costs no allocation a field.
class ImportRecord final
{
public:
    // What a field holds. A CSV field is Raw: its text decides. JSON says more of its values.
    enum class Kind : unsigned char { Raw, Text, Number, Boolean, Null, Json };

    void clear()
    {
        m_bytes.clear();
        m_fields.clear();
    }
    qsizetype size() const { return qsizetype(m_fields.size()); }
    // The bytes of the record so far, keys included.
    size_t byteCount() const { return m_bytes.size(); }
    std::string_view value(qsizetype field) const
    {
        const Field& f = m_fields[size_t(field)];
        return std::string_view(m_bytes).substr(f.valueBegin, f.valueEnd - f.valueBegin);
    }
    std::string_view key(qsizetype field) const
    {
        const Field& f = m_fields[size_t(field)];
        return std::string_view(m_bytes).substr(f.keyBegin, f.valueBegin - f.keyBegin);
    }
    Kind kind(qsizetype field) const { return m_fields[size_t(field)].kind; }
    // A line with nothing on it: one empty field.
    bool isBlankLine() const { return m_fields.size() == 1 && m_fields[0].valueBegin == m_fields[0].valueEnd; }
    // The line of the file on which the record begins, from 1.
    qint64 line() const { return m_line; }
    void setLine(qint64 line) { m_line = line; }

    // Building a record: the bytes of the field under way are appended, then the field ends.
    // A key, when there is one, is appended first and marked with endKey().
    void append(const char* bytes, size_t length) { m_bytes.append(bytes, length); }
    void append(char byte) { m_bytes.push_back(byte); }
    void endKey() { m_keyEnd = m_bytes.size(); }
    void endField(Kind kind = Kind::Raw)
    {
        const size_t keyBegin = m_fieldBegin;
        const size_t valueBegin = m_keyEnd > m_fieldBegin ? m_keyEnd : m_fieldBegin;
        m_fields.push_back({keyBegin, valueBegin, m_bytes.size(), kind});
        m_fieldBegin = m_bytes.size();
        m_keyEnd = m_fieldBegin;
    }
    void beginRecord()
    {
        clear();
        m_fieldBegin = 0;
        m_keyEnd = 0;
    }

private:
    struct Field
    {
        size_t keyBegin;
        size_t valueBegin;
        size_t valueEnd;
        Kind kind;
    };

    std::string m_bytes;
    std::vector<Field> m_fields;
    size_t m_fieldBegin = 0;
    size_t m_keyEnd = 0;
    qint64 m_line = 0;
};
