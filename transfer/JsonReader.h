#pragma once

#include "transfer/RecordReader.h"

#include <string>

// Reads JSON records streamed, one object at a time: either one array of objects or JSON
// Lines (objects one after the other, usually one a line). Each member of an object is a
// field under its key: strings as Text, numbers as Number (as written), true and false as
// Boolean ("1", "0"), null as Null, and nested arrays and objects as Json, their text as
// written. A fault names the line it is on.
class JsonReader final : public RecordReader
{
public:
    JsonReader(const QString& path, Utf8Stream::Encoding encoding);

    bool next(ImportRecord& record) override;

private:
    enum class Layout { Unknown, Array, Lines };

    // Skips blanks (and, inside the array, the commas between its elements); false at the
    // end of the file.
    bool skipBetweenRecords();
    // Copies the object that starts at m_position into m_object, up to its closing brace.
    bool collectObject();
    // Splits m_object into the record's fields.
    bool parseObject(ImportRecord& record);

    // The parser over m_object.
    void skipBlanks();
    bool parseString(ImportRecord& record);
    bool parseValue(ImportRecord& record);
    bool skipNested();
    bool expect(char wanted);
    bool malformed();

    Layout m_layout = Layout::Unknown;
    bool m_arrayEnded = false;
    std::string m_object;
    size_t m_at = 0;       // in m_object
    qint64 m_objectLine = 0;  // the line on which m_object begins
};
