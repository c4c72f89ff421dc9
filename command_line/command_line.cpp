#include "command_line/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include "io/blocks.h"
#include "message/message.h"

namespace command_line {

void usage_error(const program& p, const std::string& what)
{
    std::string text = message::diagnostic(p.name, what);
    text += p.usage;
    text += std::string("Try '") + p.name + " --help' for more information.\n";
    io::write_all(STDERR_FILENO, text);
    std::exit(usage_status);
}

void print_and_exit(const program& p, const std::string& text)
{
    if (!io::write_all(STDOUT_FILENO, text)) {
        const std::string reason = std::strerror(errno);
        io::write_all(STDERR_FILENO, message::diagnostic(p.name, "write error: " + reason));
        std::exit(1);
    }
    std::exit(0);
}

std::string version_line(const program& p)
{
    return std::string(p.name) + " (schedsim) " SCHEDSIM_VERSION "\n";
}

// getopt_long leaves in `optopt` the letter of an unknown short option,
// which may stand inside a cluster where `optind` has not moved on yet, or
// of a known one whose value is missing; for a long option it leaves 0 or
// the option's own value, and `optind` has moved past the argument.
std::string faulty_option(char** argv, const char* short_options)
{
    const bool letter = optopt > 0 && optopt < 128;
    if (letter && std::strchr(short_options, optopt) == nullptr)
        return std::string("-") + static_cast<char>(optopt);
    const std::string given = argv[optind - 1];
    if (given.starts_with("--"))
        return given.substr(0, given.find('='));
    return letter ? std::string("-") + static_cast<char>(optopt) : given;
}

std::string option_fault(char** argv, int result, const char* short_options)
{
    const std::string option = message::quoted(faulty_option(argv, short_options));
    if (result == ':')
        return "option " + option + " needs a value";
    const std::string given = argv[optind - 1];
    // A long option that getopt_long knows, given a value after "=".
    if (optopt != 0 && given.starts_with("--") && given.find('=') != std::string::npos)
        return "option " + option + " takes no value";
    return "unknown option " + option;
}

input_file::input_file(const std::string& name) : fd(name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY)) {}

input_file::~input_file()
{
    if (fd > STDIN_FILENO)
        ::close(fd);
}

} // namespace command_line
