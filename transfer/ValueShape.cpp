#include "transfer/ValueShape.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// Steps over digits from `at`; how many there were.
size_t skipDigits(std::string_view text, size_t& at)
{
    const size_t begin = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - begin;
}

// An integer too long for 64 bits is a REAL only when the double holds every digit.
bool doubleHoldsExactly(std::string_view digits, double value)
{
    char written[400];
    const auto [end, error] = std::to_chars(written, written + sizeof written, std::fabs(value), std::chars_format::fixed, 0);
    return error == std::errc() && std::string_view(written, size_t(end - written)) == digits;
}

}  // namespace

ValueShape ValueShape::of(std::string_view text)
{
    ValueShape shape;
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    const size_t integerBegin = at;
    const size_t integerDigits = skipDigits(text, at);
    // A leading zero is kept only by a text ("007"), except in "0" and "0.5".
    if (integerDigits == 0 || (integerDigits > 1 && text[integerBegin] == '0'))
        return shape;
    const size_t integerEnd = at;
    bool fraction = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (skipDigits(text, at) == 0)
            return shape;
        fraction = true;
    }
    bool exponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (skipDigits(text, at) == 0)
            return shape;
        exponent = true;
    }
    if (at != text.size())
        return shape;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!fraction && !exponent) {
        // "-0" would come back as "0": it stays a text, as the other signs do.
        if (negative && integerDigits == 1 && text[integerBegin] == '0')
            return shape;
        if (std::from_chars(begin, end, shape.m_integer).ec == std::errc()) {
            shape.m_kind = Kind::Integer;
            return shape;
        }
    }
    const auto parsed = std::from_chars(begin, end, shape.m_real);
    if (parsed.ec != std::errc() || !std::isfinite(shape.m_real))
        return shape;
    if (!fraction && !exponent &&
        !doubleHoldsExactly(text.substr(integerBegin, integerEnd - integerBegin), shape.m_real))
        return shape;
    shape.m_kind = Kind::Real;
    return shape;
}
