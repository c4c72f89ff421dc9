#include "sched/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "command_line/command_line.h"
#include "io/runner.h"
#include "message/message.h"

namespace sched {

namespace {

// getopt_long's values for the long options: above every letter, so that
// an error tells a short option from a long one.
constexpr int first_long = 1000;
constexpr int help_option = 2000;
constexpr int version_option = 2001;

command_line::program shared(const command& c)
{
    return {c.program, c.usage};
}

[[noreturn]] void usage_error(const command& c, const std::string& what)
{
    command_line::usage_error(shared(c), what);
}

// The FILE, if one is given.
std::optional<std::string> parse(int argc, char** argv, const command& c)
{
    std::vector<option> long_options;
    std::string letters = ":";
    for (std::size_t i = 0; i < c.options.size(); ++i) {
        const program_option& o = c.options[i];
        long_options.push_back(
            {o.name, o.takes_value ? required_argument : no_argument, nullptr, first_long + static_cast<int>(i)});
        if (o.letter != 0)
            letters += std::string(1, o.letter) + (o.takes_value ? ":" : "");
    }
    long_options.push_back({"help", no_argument, nullptr, help_option});
    long_options.push_back({"version", no_argument, nullptr, version_option});
    long_options.push_back({nullptr, 0, nullptr, 0});

    opterr = 0;
    for (int got; (got = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr)) != -1;) {
        if (got == help_option)
            command_line::print_and_exit(shared(c), std::string(c.usage) + c.help);
        if (got == version_option)
            command_line::print_and_exit(shared(c), command_line::version_line(shared(c)));
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < c.options.size(); ++i)
            if (got == first_long + static_cast<int>(i) || (c.options[i].letter != 0 && got == c.options[i].letter))
                index = i;
        if (!index)
            usage_error(c, command_line::option_fault(argv, got, letters.c_str()));
        const std::string wrong = c.take(*index, optarg);
        if (!wrong.empty())
            usage_error(c, wrong);
    }
    if (optind + 1 < argc)
        usage_error(c, "more than one FILE: " + message::quoted(argv[optind + 1]));
    if (optind < argc)
        return std::string(argv[optind]);
    return std::nullopt;
}

} // namespace

int run_command(int argc, char** argv, const command& c)
{
    // The command line is read before the input, with the same care for a
    // heap that runs out.
    std::optional<std::string> file;
    if (!io::parse_reporting(c.program, [&] { file = parse(argc, argv, c); }))
        return 1;
    return io::run_on_standard_output(c.program, [&](io::output& out) {
        if (!file || *file == "-") {
            io::input in(STDIN_FILENO, &out);
            c.dialogue(in, out);
            return;
        }
        const std::string name = message::printable(*file);
        const command_line::input_file f(*file);
        struct stat status {};
        if (f.fd < 0 || ::fstat(f.fd, &status) != 0)
            message::fail({name, std::strerror(errno)});
        if (S_ISDIR(status.st_mode))
            message::fail({name, std::strerror(EISDIR)});
        io::input in(f.fd, &out);
        in.name_source(name);
        c.dialogue(in, out);
    });
}

} // namespace sched
