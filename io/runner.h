// The program runner: a program's body run with its output made inside, so
// that any failure, a rejected input, a failed write or an exhausted heap,
// becomes the line "program: message" on stderr and status 1.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "io/input.h"
#include "io/output.h"
#include "message/message.h"

namespace io {

// Writes "program: message" to `err`, after flushing what `out` holds
// (when it was made). To a descriptor the pieces are written one after
// another, with nothing to allocate, as the heap may have run out; into
// memory the line is made first, and a failure to make it writes nothing.
// At the terminal where `out`'s cursor is, the message starts on a line of
// its own.
void report_failure(const char* program, const char* message, output* out, sink err) noexcept;

// Sets aside a little memory that is given back when the heap runs out, so
// that the exception that reports it can always be made; false when even
// that little cannot be had.
bool set_aside_for_out_of_memory() noexcept;

// Runs one program's `body(out)`, `out` writing to `target` (a file
// descriptor or a string) and made inside, like every allocation, so that
// any failure is reported: a `failure` or an exhausted heap becomes the line
// "program: message" on `err` and status 1. Whatever `out` holds is flushed
// in either case. Returns the exit status.
template <class Target, class Body>
int run_reporting(const char* program, Target&& target, sink err, Body&& body) noexcept
{
    std::optional<output> out;
    if (!set_aside_for_out_of_memory()) {
        report_failure(program, "out of memory", nullptr, err);
        return 1;
    }
    try {
        out.emplace(target);
        out->report_to(program, err);
        body(*out);
        out->flush();
        return 0;
    } catch (const message::failure& problem) {
        report_failure(program, problem.what(), out ? &*out : nullptr, err);
    } catch (const std::bad_alloc&) {
        report_failure(program, "out of memory", out ? &*out : nullptr, err);
    }
    return 1;
}

// Runs `parse()`, which reads the command line, with the same care for a
// heap that runs out as `run_reporting` takes: false, after the line
// "program: out of memory" on stderr, when it does.
template <class Parse>
bool parse_reporting(const char* program, Parse&& parse) noexcept
{
    bool parsed = set_aside_for_out_of_memory();
    if (parsed) {
        try {
            parse();
        } catch (const std::bad_alloc&) {
            parsed = false;
        }
    }
    if (!parsed)
        report_failure(program, "out of memory", nullptr, sink{STDERR_FILENO});
    return parsed;
}

// Runs `body(out)` with `out` on stdout as `program`; returns the exit
// status.
template <class Body>
int run_on_standard_output(const char* program, Body&& body) noexcept
{
    return run_reporting(program, STDOUT_FILENO, sink{STDERR_FILENO}, body);
}

// Runs `dialogue(in, out)` on the standard streams as `program`, stdin tied
// to stdout; returns the exit status.
template <class Dialogue>
int run_on_standard_streams(const char* program, Dialogue&& dialogue) noexcept
{
    return run_on_standard_output(program, [&](output& out) {
        input in(STDIN_FILENO, &out);
        dialogue(in, out);
    });
}

// The same on bytes in memory, for tests and fuzzing.
template <class Dialogue>
int run_in_memory(const char* program, Dialogue&& dialogue, std::string_view in, std::string& out, std::string& err)
{
    return run_reporting(program, out, sink{err}, [&](output& out_stream) {
        input in_stream(in);
        dialogue(in_stream, out_stream);
    });
}

} // namespace io
