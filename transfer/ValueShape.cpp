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

ValueShape::Form ValueShape::formOf(std::string_view text)
{
    Form form;
    size_t at = 0;
    form.negative = !text.empty() && text[0] == '-';
    if (form.negative)
        ++at;
    const size_t integerBegin = at;
    const size_t integerDigits = skipDigits(text, at);
    // A leading zero is kept only by a text ("007"), except in "0" and "0.5".
    if (integerDigits == 0 || (integerDigits > 1 && text[integerBegin] == '0'))
        return form;
    form.integerDigits = text.substr(integerBegin, integerDigits);
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (skipDigits(text, at) == 0)
            return form;
        form.fraction = true;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (skipDigits(text, at) == 0)
            return form;
        form.exponent = true;
    }
    // "-0" would come back as "0": it stays a text, as the other signs do.
    form.number = at == text.size() && !(form.negative && !form.fraction && !form.exponent && form.integerDigits == "0");
    return form;
}

ValueShape::Kind ValueShape::kindOf(std::string_view text)
{
    const Form form = formOf(text);
    if (!form.number)
        return Kind::Text;
    // Up to 18 digits are a 64-bit integer whatever they are; decimals without an exponent
    // are a finite double however long (a double's range is far past what a line holds).
    if (!form.fraction && !form.exponent && form.integerDigits.size() <= 18)
        return Kind::Integer;
    if (form.fraction && !form.exponent && form.integerDigits.size() <= 300)
        return Kind::Real;
    return of(text).kind();
}

ValueShape ValueShape::of(std::string_view text)
{
    ValueShape shape;
    const Form form = formOf(text);
    if (!form.number)
        return shape;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!form.fraction && !form.exponent && std::from_chars(begin, end, shape.m_integer).ec == std::errc()) {
        shape.m_kind = Kind::Integer;
        return shape;
    }
    const auto parsed = std::from_chars(begin, end, shape.m_real);
    if (parsed.ec != std::errc() || !std::isfinite(shape.m_real))
        return shape;
    if (!form.fraction && !form.exponent && !doubleHoldsExactly(form.integerDigits, shape.m_real))
        return shape;
    shape.m_kind = Kind::Real;
    return shape;
}
