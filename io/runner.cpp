#include "io/runner.h"

#include <cstdlib>
#include <unistd.h>

namespace io {

namespace {

// What `set_aside_for_out_of_memory` keeps: enough for the exception
// object of a std::bad_alloc, with room to spare.
void* set_aside = nullptr;
constexpr std::size_t set_aside_bytes = 4096;

// A new-handler: frees what was set aside and steps down, so that the failed
// allocation throws std::bad_alloc and the exception finds room.
void give_back_set_aside()
{
    std::free(set_aside);
    set_aside = nullptr;
    std::set_new_handler(nullptr);
}

} // namespace

bool set_aside_for_out_of_memory() noexcept
{
    if (set_aside == nullptr)
        set_aside = std::malloc(set_aside_bytes);
    if (set_aside == nullptr)
        return false;
    std::set_new_handler(give_back_set_aside);
    return true;
}

void report_failure(const char* program, const char* message, output* out, sink err) noexcept
{
    if (out != nullptr) {
        try {
            out->flush();
        } catch (const message::failure&) {
            // Already failing; the message below is what matters.
        }
    }
    if (err.memory != nullptr) {
        try {
            err.put(message::diagnostic(program, message));
        } catch (const std::bad_alloc&) {
            // Nowhere left to report to; the status still tells.
        }
        return;
    }
    // At a terminal, a message starts on its own line, not after a prompt;
    // an answer typed with Enter has already begun one.
    if (out != nullptr && !out->at_line_start() && out->err_shows_cursor())
        err.put("\n");
    // The pieces are written one after another, without a buffer that
    // could not be had.
    for (const std::string_view piece :
         {std::string_view(program), std::string_view(": "), std::string_view(message), std::string_view("\n")})
        if (!err.put(piece))
            return;
}

} // namespace io
