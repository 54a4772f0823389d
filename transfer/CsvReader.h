#pragma once

#include "transfer/RecordReader.h"

#include <array>

// Reads delimited text (CSV, TSV and the like) as RFC 4180 has it, with any separator and
// quote character: a quoted field may hold separators, line breaks and doubled quotes; lines
// end with LF, CR LF or CR; the last line needs no line break. A quote that never closes
// is a fault that names the line where its field began. Leniently, a quote inside an
// unquoted field, or text after a closing quote, is kept as text.
class CsvReader final : public RecordReader
{
public:
    // `quote` 0: no quoting, every quote character is text.
    CsvReader(const QString& path, Utf8Stream::Encoding encoding, char separator, char quote);

    bool next(ImportRecord& record) override;

private:
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };

    // Appends the bytes of an unquoted field up to the separator or the line's end; true
    // when it reached one of them (consumed), false when the buffer ran out first.
    bool scanUnquoted(ImportRecord& record, bool& endsLine);
    // Appends the bytes of a quoted field up to its next quote (consumed); false when the
    // buffer ran out first.
    bool scanQuoted(ImportRecord& record);
    // A CR was the last line break: a LF right after it belongs to it.
    void skipLineFeedAfterReturn();

    unsigned char m_separator;
    int m_quote;  // -1: none
    bool m_afterReturn = false;
    std::array<bool, 256> m_endsField;  // the bytes that end an unquoted field
};
