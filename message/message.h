// The messages of every program: the failure that carries one, the one
// place that builds its text, and the quoting that keeps outside text from
// upsetting a terminal.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace message {

// A rejected input, a failed read or a failed write: the message names what
// was wrong, without the program's name.
class failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A message: `parts` joined by ": ", from the place to the fault, as in
// "stdin:3: process 1: burst time: -4 is negative". Every message is built
// here.
std::string joined(std::initializer_list<std::string_view> parts);

// Throws the failure whose message is `joined(parts)`.
[[noreturn]] void fail(std::initializer_list<std::string_view> parts);

// `text` with each byte that is not printable ASCII, and '"' and '\',
// written as \xNN, so that it cannot upset a terminal or a message.
std::string printable(std::string_view text);

// `text` in double quotes for a message: at most `quoted_bytes` of it, cut
// with "...", each byte that is not printable ASCII written as \xNN.
std::string quoted(std::string_view text);
inline constexpr std::size_t quoted_bytes = 24;

// At most `quoted_bytes` of `text`, "..." after them when it is longer.
std::string shortened(std::string_view text);

// "program: message" and a newline, the form of every diagnostic.
std::string diagnostic(std::string_view program, std::string_view message);

} // namespace message
