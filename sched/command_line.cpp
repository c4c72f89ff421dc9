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

#include "io/runner.h"
#include "message/message.h"

namespace sched {

namespace {

constexpr int usage_status = 2;
// getopt_long's values for the long options: above every letter, so that
// an error tells a short option from a long one.
constexpr int first_long = 1000;
constexpr int help_option = 2000;
constexpr int version_option = 2001;

// Writes `text` to stdout for --help or --version, and exits.
[[noreturn]] void answer(const command& c, const std::string& text)
{
    if (!io::write_all(STDOUT_FILENO, text)) {
        io::write_all(STDERR_FILENO,
                      message::diagnostic(c.program, std::string("write error: ") + std::strerror(errno)));
        std::exit(1);
    }
    std::exit(0);
}

[[noreturn]] void usage_error(const command& c, const std::string& what)
{
    std::string text = message::diagnostic(c.program, what);
    text += c.usage;
    text += std::string("Try '") + c.program + " --help' for more information.\n";
    io::write_all(STDERR_FILENO, text);
    std::exit(usage_status);
}

// The option that getopt_long found at fault: a letter, or the long option
// as given, without a value after "=".
std::string faulty_option(char** argv)
{
    if (optopt > 0 && optopt < first_long)
        return std::string("-") + static_cast<char>(optopt);
    const std::string given = argv[optind - 1];
    return given.substr(0, given.find('='));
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
            answer(c, std::string(c.usage) + c.help);
        if (got == version_option)
            answer(c, std::string(c.program) + " (schedsim) " SCHEDSIM_VERSION "\n");
        if (got == ':')
            usage_error(c, "option " + message::quoted(faulty_option(argv)) + " needs a value");
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < c.options.size(); ++i)
            if (got == first_long + static_cast<int>(i) || (c.options[i].letter != 0 && got == c.options[i].letter))
                index = i;
        if (!index && optopt >= first_long)
            usage_error(c, "option " + message::quoted(faulty_option(argv)) + " takes no value");
        if (!index)
            usage_error(c, "unknown option " + message::quoted(faulty_option(argv)));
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

// A file closed on every way out.
struct open_file {
    int fd;
    explicit open_file(const std::string& name) : fd(::open(name.c_str(), O_RDONLY)) {}
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    ~open_file()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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
        const open_file f(*file);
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
