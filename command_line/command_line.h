// What every program with options does alike on its command line: a usage
// error with status 2, --help and --version answered on stdout with a
// failed write reported, the option at fault named as typed, and a FILE
// operand opened, "-" standing for standard input.
#pragma once

#include <string>

namespace command_line {

inline constexpr int usage_status = 2;

// A program as its usage errors name it.
struct program {
    const char* name;
    const char* usage; // the usage lines, each ended
};

// Writes "NAME: what", the usage and where to find help to stderr, and
// exits with `usage_status`.
[[noreturn]] void usage_error(const program& p, const std::string& what);

// Writes `text` (the help, or the version) to stdout and exits: 0, or 1
// with "NAME: write error: ..." when the write fails.
[[noreturn]] void print_and_exit(const program& p, const std::string& text);

// "NAME (schedsim) VERSION" and a newline, for --version.
std::string version_line(const program& p);

// The option at fault when getopt_long returned '?' or ':', as typed: a
// letter as "-x", even inside a cluster such as "-xs"; a long option
// without the value given after "=". `short_options` is what getopt_long
// was given.
std::string faulty_option(char** argv, const char* short_options);

// What is wrong when getopt_long returned `result`, '?' or ':': "option X
// needs a value", "option X takes no value" or "unknown option X".
std::string option_fault(char** argv, int result, const char* short_options);

// A file to read, closed on every way out: `name`, or standard input for
// "-"; `fd` is -1 when it cannot be opened (errno says why).
struct input_file {
    int fd;
    explicit input_file(const std::string& name);
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    ~input_file();
};

} // namespace command_line
