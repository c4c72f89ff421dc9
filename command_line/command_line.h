// The command line of every program that takes options: its options in a
// table, each taken by a callback of its own, --help and --version answered
// on stdout, a usage error with status 2 that names the option at fault as
// typed, the operands handed over once the options are read; and the one
// opener of a FILE operand, with the messages for the files it cannot open.
#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace command_line {

inline constexpr int usage_status = 2;

// A program as its command line and its messages show it.
struct program {
    const char* name;
    const char* usage; // the usage lines, each ended
    const char* help; // what --help writes after the usage lines
    // The status of a failure that is no usage error, as the program's page
    // gives it: a write that fails (of --help and --version too), or a heap
    // that runs out.
    int failure_status = 1;
};

// A value or an operand that the command line refuses: the message, without
// the program's name. Thrown by an option's callback or by the operands',
// it becomes a usage error.
class usage_fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line of a program's table of options.
struct option {
    const char* name; // the long name, given as "--name"
    char letter; // the short name, given as "-x", or 0 for none
    bool takes_value;
    // Takes the option as given, with its value (nullptr for an option that
    // takes none), in the order of the command line.
    std::function<void(const char* value)> take;
};

// What follows the options, in order, "-" among them as given.
using operands = std::span<char* const>;

// Reads the command line of `p`: each option of `options` handed to its
// `take`, then the operands to `take_operands`, which checks them and the
// options that go together. --help and --version write their text and
// exit, 0 or `p.failure_status` when the write fails. A usage error (an
// unknown option, a missing value, or a `usage_fault`) writes "NAME:
// what", the usage and where to find help to stderr and exits with
// `usage_status`. Returns false after "NAME: out of memory" when the heap
// runs out.
bool parse(int argc, char** argv, const program& p, std::span<const option> options,
           const std::function<void(operands)>& take_operands);

// Writes "NAME: what", the usage and where to find help to stderr, and
// exits with `usage_status`: for a usage error found after `parse`.
[[noreturn]] void usage_error(const program& p, const std::string& what);

// How messages name the FILE operand `name`: "stdin" for "-"; otherwise the
// name with each byte that is not printable ASCII written as \xNN, and an
// empty name as "". A name's own quotes are written \x22, so "" stands for
// the empty name alone.
std::string file_name(const std::string& name);

// A FILE operand open for reading, closed on every way out: the file, or
// standard input for "-". A file that cannot be opened, or is a directory,
// throws `message::failure` "NAME: reason", NAME as `file_name` gives it.
// A read that fails later is "NAME: read error: reason", from the reader.
class input_file {
public:
    explicit input_file(const std::string& operand);
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    ~input_file();

    int fd() const { return fd_; }
    // The file as messages name it.
    const std::string& name() const { return name_; }

private:
    std::string name_;
    bool owned_; // closed here: not standard input
    int fd_;
};

} // namespace command_line
