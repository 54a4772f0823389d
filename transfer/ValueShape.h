#pragma once

#include <QtGlobal>

#include <string_view>

// What a text from a file to import is as a value: a 64-bit integer written plainly (an
// optional minus, no "+", no blanks, no leading zero except "0" itself), a number that a
// REAL keeps (decimals or an exponent, or an integer past 64 bits that a double holds
// exactly), or a text. "007", "+44 20", " 1", "1.", ".5" and "1e999" are texts: stored as
// numbers they would not read back as written.
class ValueShape final
{
public:
    enum class Kind { Integer, Real, Text };

    static ValueShape of(std::string_view text);
    // The kind alone, as of() gives it, without working out the value where the text's
    // form tells enough (a pass over millions of values asks this).
    static Kind kindOf(std::string_view text);

    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_integer; }
    double real() const { return m_real; }

private:
    // How a text is written as a number; `number` false when it is not one.
    struct Form
    {
        bool number = false;
        bool negative = false;
        bool fraction = false;
        bool exponent = false;
        std::string_view integerDigits;
    };
    static Form formOf(std::string_view text);

    Kind m_kind = Kind::Text;
    qint64 m_integer = 0;
    double m_real = 0.0;
};
