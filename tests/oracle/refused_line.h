// The place a refusal names: the programs' messages begin "TITLE:LINE: ",
// and the tests and the fuzzers hold that line to the model's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace model {

// The line of "TITLE:LINE: what is wrong", from 1; nothing when `message`
// does not begin so.
inline std::optional<std::int64_t> refused_line(std::string_view message, std::string_view title)
{
    if (!message.starts_with(title) || message.substr(title.size(), 1) != ":")
        return std::nullopt;
    std::int64_t line = 0;
    std::size_t at = title.size() + 1;
    for (; at < message.size() && message[at] >= '0' && message[at] <= '9'; ++at)
        line = line * 10 + (message[at] - '0');
    if (line == 0 || message.substr(at, 2) != ": ")
        return std::nullopt;
    return line;
}

} // namespace model
