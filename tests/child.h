// Runs the built programs as child processes for end-to-end tests.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testing_child {

struct outcome {
    std::string out;
    std::string err;
    int status = -1; // exit status, or 128 + signal number
};

struct options {
    bool stdout_is_full = false; // stdout is /dev/full
    unsigned long address_space = 0; // RLIMIT_AS in bytes when non-zero
    unsigned long file_size = 0; // RLIMIT_FSIZE in bytes when non-zero
    bool file_size_signal_ignored = false; // SIGXFSZ ignored: a write past RLIMIT_FSIZE fails with EFBIG
    std::vector<std::pair<std::string, std::string>> environment{}; // variables set for the program
    std::vector<std::string> arguments{}; // after the program's name
    std::string directory{}; // the working directory, when not empty
    int stdin_fd = -1; // stdin shares this open file instead of reading `input`, when not -1
};

// Each program runs under the command that the environment variable
// TEST_WRAPPER holds, when it is set (a memory checker, say).
// Feeds `input` to the program's stdin, then closes it, and collects both
// output streams until the program exits.
outcome run(const std::string& program, std::string_view input, const options& how = {});

// An interactive session: the test answers the prompts as they appear,
// through pipes or through a pseudo-terminal, in raw mode or line by line
// as a user types (without echo), where Ctrl-D ends the input. At a
// terminal, stderr is the terminal too; typed into a pipe, stdin and stderr
// are the terminal, typed line by line, and stdout is a pipe of its own;
// typed into pipes, stdout and stderr both go into that pipe.
class session {
public:
    enum class over { pipes, terminal, typing, typing_into_pipe, typing_into_pipes };
    session(const std::string& program, over channel);
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session();

    void send(std::string_view text);
    // Everything the program has written so far, once it ends with `tail`;
    // what was written until the deadline otherwise.
    std::string read_until(std::string_view tail, std::chrono::milliseconds deadline);
    // Waits for the exit without closing the program's input; -1 when the
    // program is still running at the deadline.
    int wait(std::chrono::milliseconds deadline);
    // Typed into pipes: everything the program has written to the pipe so
    // far, once it has closed it (or, with a `tail`, once it ends with it),
    // or what came until the deadline.
    std::string piped(std::chrono::milliseconds deadline, std::string_view tail = {});

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    int piped_from_child_ = -1;
    std::string seen_;
    std::string piped_seen_;
};

} // namespace testing_child
