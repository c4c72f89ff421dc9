#include "batchgen/answers.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "message/message.h"

namespace batchgen {

namespace {

// The quantum of the round robin asked for, given to roundrobin as its
// option rather than taken from its default, so that the sheet says it.
constexpr std::string_view quantum = "4";

// A policy of the key: the scheduler and its one option, if any.
struct policy {
    const char* program;
    std::string option; // "" for none
    bool priorities; // reads "AT BT PR"
};

[[noreturn]] void fail_with(const std::string& what, int error)
{
    message::fail({"--answers", what, std::strerror(error)});
}

// A file descriptor, closed on every way out.
class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    descriptor(descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { close_now(); }
    int fd() const { return fd_; }
    void close_now()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The folder of the running program, ending in '/': the schedulers of the
// key are the ones installed, or built, beside it.
std::string own_folder()
{
    std::array<char, PATH_MAX> path{};
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0 || static_cast<std::size_t>(size) == path.size())
        fail_with("cannot find the folder batchgen runs from", size <= 0 ? errno : ENAMETOOLONG);
    const std::string self(path.data(), static_cast<std::size_t>(size));
    return self.substr(0, self.rfind('/') + 1);
}

// An unnamed file in memory that holds `text`, read from its start.
descriptor memory_file(std::string_view text)
{
    descriptor file(::memfd_create("batch", MFD_CLOEXEC));
    if (file.fd() < 0)
        fail_with("cannot make the batch's file", errno);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(file.fd(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail_with("cannot write the batch's file", errno);
        done += static_cast<std::size_t>(n);
    }
    if (::lseek(file.fd(), 0, SEEK_SET) != 0)
        fail_with("cannot write the batch's file", errno);
    return file;
}

// Starts `path` with `argv`, standard input from `in` and standard output
// into `out`, standard error ours; its process id.
pid_t start(const std::string& path, char* const* argv, int in, int out)
{
    // Asked first, so that a scheduler missing is named so wherever
    // posix_spawn cannot report a failed exec (under valgrind, say).
    if (::access(path.c_str(), X_OK) != 0)
        fail_with("cannot run " + command_line::file_name(path), errno);
    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0)
        fail_with("cannot run " + command_line::file_name(path), error);
    pid_t child = 0;
    int error = posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (error == 0)
        error = posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (error == 0)
        error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail_with("cannot run " + command_line::file_name(path), error);
    return child;
}

// What `path`, run with `option` (or none) on `batch`, writes on standard
// output. It must exit with status 0.
std::string report_of(const std::string& path, const std::string& option, std::string_view batch)
{
    const descriptor in = memory_file(batch);
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        fail_with("cannot run " + command_line::file_name(path), errno);
    const descriptor from(ends[0]);
    descriptor to(ends[1]);
    std::string name = path;
    std::string argument = option;
    std::vector<char*> argv{name.data()};
    if (!option.empty())
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = start(path, argv.data(), in.fd(), to.fd());
    to.close_now();
    // The child reads a file, not a pipe, so reading its output to the end
    // before waiting cannot block it.
    std::string report;
    std::array<char, 65536> chunk{};
    int read_error = 0;
    for (;;) {
        const ssize_t n = ::read(from.fd(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            read_error = n < 0 ? errno : 0;
            break;
        }
        report.append(chunk.data(), static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (read_error != 0)
        fail_with("cannot read the report of " + command_line::file_name(path), read_error);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                                  : "was ended by signal " + std::to_string(WTERMSIG(status));
        message::fail({"--answers", command_line::file_name(path) + " " + how});
    }
    return report;
}

// The batch that `p` makes, in the form the schedulers read.
std::string batch_text(const plan& p, std::span<const std::int32_t> arrivals)
{
    std::string text;
    {
        io::output out(text);
        write_batch(out, p, arrivals);
        out.flush();
    }
    return text;
}

// The sheet: what to do, and the batch as a table, "ID AT BT PR" a row,
// from the batch's lines of triples.
void write_sheet(io::output& out, std::int32_t processes, std::string_view triples)
{
    out.write("==> exercise <==\n");
    out.write_int(processes);
    out.write(processes == 1 ? " process" : " processes");
    out.write("; the lower PR, the better the priority.\n"
              "Schedule them by fcfs, sjf, srtf, roundrobin with a quantum of ");
    out.write(quantum);
    out.write(", and\n"
              "priority without preemption and with it. Give each process's ET, TAT\n"
              "and WT, and their averages.\n"
              "ID\tAT\tBT\tPR\n");
    std::size_t from = triples.find('\n') + 1; // after the count
    for (std::int32_t id = 0; id < processes; ++id) {
        const std::size_t end = triples.find('\n', from);
        std::string row(triples.substr(from, end + 1 - from));
        for (char& c : row)
            c = c == ' ' ? '\t' : c;
        out.write_int(id);
        out.write("\t");
        out.write(row);
        from = end + 1;
    }
}

} // namespace

void write_answers(io::output& out, const plan& p, std::span<const std::int32_t> arrivals)
{
    plan with = p;
    if (!with.priorities)
        with.priorities = sheet_priorities;
    plan without = p;
    without.priorities.reset();
    const std::string triples = batch_text(with, arrivals);
    const std::string pairs = batch_text(without, arrivals);
    // Every report is had before a byte is written, so that a scheduler
    // that cannot be run leaves nothing on stdout.
    const std::string folder = own_folder();
    const std::array<policy, 6> policies{{
        {"fcfs", "", false},
        {"sjf", "", false},
        {"srtf", "", false},
        {"roundrobin", "--quantum=" + std::string(quantum), false},
        {"priority", "", true},
        {"priority", "--preemptive", true},
    }};
    std::vector<std::string> reports;
    reports.reserve(policies.size());
    for (const policy& each : policies)
        reports.push_back(report_of(folder + each.program, each.option, each.priorities ? triples : pairs));
    write_sheet(out, p.processes, triples);
    for (std::size_t i = 0; i < policies.size(); ++i) {
        out.write("\n==> ");
        out.write(policies[i].program);
        if (!policies[i].option.empty()) {
            out.write(" ");
            out.write(policies[i].option);
        }
        out.write(" <==\n");
        out.write(reports[i]);
    }
}

} // namespace batchgen
