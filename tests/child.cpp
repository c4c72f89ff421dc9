/*
 * Starts a program by fork and exec and talks to it through pipes or a pseudo-terminal. One path
 * is a single call that feeds the input and gathers both outputs in one poll loop, then reaps the
 * child. The other is an object that holds the child's pid and descriptors between calls, so that
 * a test can write, read up to an expected ending and wait for the exit in turn. Both build their
 * command line, exec and decode the wait status with the same helpers, and system call failures in
 * the parent mostly become exceptions carrying errno's text.
 */
#include "tests/child.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace testing_child {

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto run_deadline = std::chrono::seconds(60);

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Folds both kinds of ending into one number as a shell does: exit 2 gives 2, death by SIGKILL (9)
// gives 137.
int decode(int wait_status)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return -1;
}

int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    return decode(status);
}

// The wrapper's words, then the program.
std::vector<std::string> command_for(const std::string& program)
{
    std::vector<std::string> words;
    // The wrapper is split at white space alone, so quotes in it do not group words.
    if (const char* wrapper = std::getenv("TEST_WRAPPER")) {
        std::istringstream split(wrapper);
        for (std::string word; split >> word;)
            words.push_back(word);
    }
    words.push_back(program);
    return words;
}

[[noreturn]] void exec(const std::vector<std::string>& command)
{
    // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE; without this
    // reset the program would run with it ignored too.
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // execvp returns only on failure. _exit then ends the forked copy without flushing stdio
    // buffers or running exit handlers inherited from the test.
    execvp(argv[0], argv.data());
    _exit(127);
}

// Appends what is readable on `fd`; false once it is at its end.
bool drain(int fd, std::string& into)
{
    std::array<char, 1 << 16> chunk{};
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got > 0) {
        into.append(chunk.data(), static_cast<std::size_t>(got));
        return true;
    }
    // An interrupted or not yet ready read leaves the stream open; a read of 0 or another error
    // counts as its end.
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

} // namespace

outcome run(const std::string& program, std::string_view input, const options& how)
{
    // A program that stops reading early must not take the test down with it.
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    int err[2];
    // Close-on-exec keeps the original descriptors out of the program, while the dup2 copies made
    // below survive. If the program inherited in[1], it would hold its own stdin open and never
    // see its end.
    if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0)
        fail("pipe");
    std::vector<std::string> command = command_for(program);
    command.insert(command.end(), how.arguments.begin(), how.arguments.end());
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        dup2(how.stdin_fd >= 0 ? how.stdin_fd : in[0], STDIN_FILENO);
        if (!how.directory.empty() && chdir(how.directory.c_str()) != 0)
            _exit(126);
        if (how.stdout_is_full) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, STDOUT_FILENO);
        } else {
            dup2(out[1], STDOUT_FILENO);
        }
        dup2(err[1], STDERR_FILENO);
        // The limits are set before exec and survive it, so a wrapper runs under them as well.
        if (how.address_space != 0) {
            const rlimit limit{how.address_space, how.address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (how.file_size != 0) {
            const rlimit limit{how.file_size, how.file_size};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (how.file_size_signal_ignored)
            signal(SIGXFSZ, SIG_IGN);
        for (const auto& [name, value] : how.environment)
            setenv(name.c_str(), value.c_str(), 1);
        exec(command);
    }
    // The parent must give up its copies of the write ends, or the reads below would never reach
    // end of file after the child exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A blocking write of a large input could wait on a child that is itself waiting for its full
    // output pipe to be read; non-blocking writes let the loop serve both sides.
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    outcome result;
    std::size_t sent = 0;
    bool out_open = true;
    bool err_open = true;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    const auto deadline = clock_type::now() + run_deadline;
    while (out_open || err_open) {
        // poll wakes at least once a second, so this check is reached even when the child is
        // silent. A child killed here is reported as 137, with the output gathered so far.
        if (clock_type::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        // poll skips negative descriptors and leaves their revents at 0, which is how a finished
        // stream drops out while the array keeps its three fixed places.
        std::array<pollfd, 3> fds{
            {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}, {in[1], POLLOUT, 0}}};
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            fail("poll");
        // A closed pipe with nothing left to read may report POLLHUP without POLLIN, so both must
        // lead to the read that finds the end.
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0)
            out_open = drain(out[0], result.out);
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0)
            err_open = drain(err[0], result.err);
        if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR)) != 0) {
            const ssize_t put = write(in[1], input.data() + sent, input.size() - sent);
            if (put > 0)
                sent += static_cast<std::size_t>(put);
            // A short write only advances `sent`. The pipe is closed once the whole input is sent,
            // giving the child its end of file, or once an error such as EPIPE shows that nobody
            // reads it.
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    result.status = wait_for(pid);
    return result;
}

session::session(const std::string& program, over channel)
{
    const std::vector<std::string> command = command_for(program);
    signal(SIGPIPE, SIG_IGN);
    if (channel != over::pipes) {
        int pipe_out[2] = {-1, -1};
        const bool into_pipe = channel == over::typing_into_pipe || channel == over::typing_into_pipes;
        if (into_pipe && pipe2(pipe_out, O_CLOEXEC) < 0)
            fail("pipe");
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid_ < 0)
            fail("forkpty");
        if (pid_ == 0) {
            if (into_pipe)
                dup2(pipe_out[1], STDOUT_FILENO);
            if (channel == over::typing_into_pipes)
                dup2(pipe_out[1], STDERR_FILENO);
            // The mode is set in the child before exec, so the program cannot start under the
            // default one. Clearing only ECHO keeps line editing and Ctrl-D working, which
            // cfmakeraw turns off.
            termios mode{};
            tcgetattr(STDIN_FILENO, &mode);
            if (channel == over::terminal)
                cfmakeraw(&mode);
            else
                mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &mode);
            exec(command);
        }
        to_child_ = master;
        // A second descriptor for the same terminal lets the destructor close both members without
        // closing one descriptor twice.
        from_child_ = dup(master);
        if (into_pipe) {
            close(pipe_out[1]);
            piped_from_child_ = pipe_out[0];
        }
        return;
    }
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0)
        fail("pipe");
    pid_ = fork();
    if (pid_ < 0)
        fail("fork");
    // Over plain pipes stderr is not redirected: it stays the test's own.
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        exec(command);
    }
    close(in[0]);
    close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
}

session::~session()
{
    // pid_ is positive only while the child is unreaped, so a child that wait() has collected is
    // not signalled again.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    close(to_child_);
    close(from_child_);
    if (piped_from_child_ >= 0)
        close(piped_from_child_);
}

void session::send(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = write(to_child_, text.data(), text.size());
        if (put < 0 && errno != EINTR)
            fail("write to child");
        if (put > 0)
            text.remove_prefix(static_cast<std::size_t>(put));
    }
}

std::string session::read_until(std::string_view tail, std::chrono::milliseconds deadline)
{
    const auto until = clock_type::now() + deadline;
    // seen_ grows over the whole session and is checked before any read: if it already ends with
    // `tail` from an earlier call, the text returns at once.
    while (!std::string_view(seen_).ends_with(tail)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
        if (left.count() <= 0)
            break;
        pollfd fd{from_child_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        if (!drain(from_child_, seen_))
            break; // the program closed its output (a terminal reads EIO then)
    }
    return seen_;
}

std::string session::piped(std::chrono::milliseconds deadline, std::string_view tail)
{
    const auto until = clock_type::now() + deadline;
    // An empty tail would match any text, so it is excluded here and means reading until the pipe
    // closes.
    const auto done = [&] { return !tail.empty() && std::string_view(piped_seen_).ends_with(tail); };
    for (bool open = piped_from_child_ >= 0; open && !done();) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
        if (left.count() <= 0)
            break;
        pollfd fd{piped_from_child_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) > 0)
            open = drain(piped_from_child_, piped_seen_);
    }
    return piped_seen_;
}

int session::wait(std::chrono::milliseconds deadline)
{
    const auto until = clock_type::now() + deadline;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (clock_type::now() > until)
            return -1; // still running; the destructor ends it
        usleep(1000);
    }
    // Once reaped, the pid may be reused by another process; forgetting it keeps the destructor
    // from killing that one.
    pid_ = -1;
    return decode(status);
}

} // namespace testing_child
