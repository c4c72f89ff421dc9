/*
 * Builds the text of messages and throws it as a `failure`; the functions keep no state, and
 * `quoted` passes its text through `shortened`, then `printable`.
 */
#include "message/message.h"

namespace message {

std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts) {
        // The test is on the text so far: leading empty parts add no separator, but {"a", "", "b"}
        // gives "a: : b".
        if (!text.empty())
            text += ": ";
        text += part;
    }
    return text;
}

void fail(std::initializer_list<std::string_view> parts)
{
    throw failure(joined(parts));
}

std::string printable(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string result;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xe9 would be negative and index outside `hex`.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            result += c;
        } else {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 0xf];
        }
    }
    return result;
}

std::string shortened(std::string_view text)
{
    std::string result(text.substr(0, quoted_bytes));
    if (text.size() > quoted_bytes)
        result += "...";
    return result;
}

std::string quoted(std::string_view text)
{
    // Cutting before escaping keeps each \xNN whole; 24 newlines become 96 characters between the
    // quotes.
    std::string result = "\"";
    result += printable(shortened(text));
    return result += "\"";
}

std::string diagnostic(std::string_view program, std::string_view message)
{
    std::string text(program);
    text += ": ";
    text += message;
    text += "\n";
    return text;
}

} // namespace message
