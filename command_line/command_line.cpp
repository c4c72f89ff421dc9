#include "command_line/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "io/blocks.h"
#include "io/runner.h"
#include "message/message.h"

namespace command_line {

namespace {

// getopt_long's values for the long options: above every letter, so that
// an error tells a short option from a long one.
constexpr int first_long = 1000;
constexpr int help_option = 2000;
constexpr int version_option = 2001;

[[noreturn]] void print_and_exit(const program& p, const std::string& text)
{
    if (!io::write_all(STDOUT_FILENO, text)) {
        const std::string reason = std::strerror(errno);
        io::write_all(STDERR_FILENO, message::diagnostic(p.name, "write error: " + reason));
        std::exit(p.failure_status);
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
std::string faulty_option(char** argv, const std::string& letters)
{
    const bool letter = optopt > 0 && optopt < 128;
    if (letter && letters.find(static_cast<char>(optopt)) == std::string::npos)
        return std::string("-") + static_cast<char>(optopt);
    const std::string given = argv[optind - 1];
    if (given.starts_with("--"))
        return given.substr(0, given.find('='));
    return letter ? std::string("-") + static_cast<char>(optopt) : given;
}

// What is wrong when getopt_long returned `result`, '?' or ':'.
std::string option_fault(char** argv, int result, const std::string& letters)
{
    const std::string option = message::quoted(faulty_option(argv, letters));
    if (result == ':')
        return "option " + option + " needs a value";
    const std::string given = argv[optind - 1];
    // A long option that getopt_long knows, given a value after "=".
    if (optopt != 0 && given.starts_with("--") && given.find('=') != std::string::npos)
        return "option " + option + " takes no value";
    return "unknown option " + option;
}

// The index in `options` of what getopt_long returned, or -1.
int option_index(int got, std::span<const option> options)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (got == first_long + static_cast<int>(i) || (options[i].letter != 0 && got == options[i].letter))
            return static_cast<int>(i);
    return -1;
}

void read_options(int argc, char** argv, const program& p, std::span<const option> options,
                  const std::function<void(operands)>& take_operands)
{
    std::vector<::option> long_options;
    // ':' first: a missing value is told apart from an unknown option.
    std::string letters = ":";
    for (std::size_t i = 0; i < options.size(); ++i) {
        const option& o = options[i];
        long_options.push_back(
            {o.name, o.takes_value ? required_argument : no_argument, nullptr, first_long + static_cast<int>(i)});
        if (o.letter != 0)
            letters += std::string(1, o.letter) + (o.takes_value ? ":" : "");
    }
    long_options.push_back({"help", no_argument, nullptr, help_option});
    long_options.push_back({"version", no_argument, nullptr, version_option});
    long_options.push_back({nullptr, 0, nullptr, 0});

    opterr = 0;
    try {
        for (int got; (got = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr)) != -1;) {
            if (got == help_option)
                print_and_exit(p, std::string(p.usage) + p.help);
            if (got == version_option)
                print_and_exit(p, version_line(p));
            const int index = option_index(got, options);
            if (index < 0)
                usage_error(p, option_fault(argv, got, letters));
            options[static_cast<std::size_t>(index)].take(optarg);
        }
        take_operands(operands(argv + optind, argv + argc));
    } catch (const usage_fault& fault) {
        usage_error(p, fault.what());
    }
}

} // namespace

bool parse(int argc, char** argv, const program& p, std::span<const option> options,
           const std::function<void(operands)>& take_operands)
{
    return io::parse_reporting(p.name, [&] { read_options(argc, argv, p, options, take_operands); });
}

void usage_error(const program& p, const std::string& what)
{
    std::string text = message::diagnostic(p.name, what);
    text += p.usage;
    text += std::string("Try '") + p.name + " --help' for more information.\n";
    io::write_all(STDERR_FILENO, text);
    std::exit(usage_status);
}

std::string file_name(const std::string& name)
{
    if (name == "-")
        return "stdin";
    if (name.empty())
        return "\"\"";
    return message::printable(name);
}

input_file::input_file(const std::string& operand)
    : name_(file_name(operand)), owned_(operand != "-"), fd_(owned_ ? ::open(operand.c_str(), O_RDONLY) : STDIN_FILENO)
{
    if (fd_ < 0)
        message::fail({name_, std::strerror(errno)});
    // A directory opens, but its first read would fail: it is refused here,
    // before any prompt is written. Standard input is taken as it is.
    struct stat status {};
    if (owned_ && (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode))) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd_);
        message::fail({name_, std::strerror(error)});
    }
}

input_file::~input_file()
{
    if (owned_)
        ::close(fd_);
}

} // namespace command_line
