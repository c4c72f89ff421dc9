/*
 * Gathers output in one block, written when it is full or flushed, while notes go straight to
 * `err_`. Both may show on one terminal, so `last_` follows the last byte shown there, and a note
 * flushes first to keep the order.
 */
#include "io/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "message/message.h"

namespace io {

bool same_terminal(int a, int b)
{
    struct stat first {};
    struct stat second {};
    // The device number matches even when the two descriptors were opened separately.
    return a >= 0 && b >= 0 && isatty(a) == 1 && isatty(b) == 1 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
        first.st_rdev == second.st_rdev;
}

output::output(int fd) : sink_{fd}, buffer_(block_size) {}

output::output(std::string& memory) : sink_{memory}, buffer_(block_size) {}

void output::write(std::string_view text)
{
    while (!text.empty()) {
        // Text that just fills the block stays there until more comes or a flush.
        if (used_ == buffer_.size())
            flush();
        const std::size_t size = std::min(text.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, text.data(), size);
        used_ += size;
        text.remove_prefix(size);
    }
}

void output::flush()
{
    const std::size_t size = used_;
    // Emptied before the write, so that after a failure a later flush does not repeat these bytes.
    used_ = 0;
    if (size == 0)
        return;
    if (!prompts_on_err_)
        last_ = buffer_[size - 1];
    if (!sink_.put({buffer_.data(), size}))
        message::fail({"write error", std::strerror(errno)});
}

void output::prompt(std::string_view text)
{
    // The output gets the prompt even when `err_` shows it too.
    write(text);
    if (prompts_on_err_ && !text.empty() && err_.put(text))
        last_ = text.back();
}

void output::note(std::string_view message)
{
    ask_again(message, "");
}

void output::ask_again(std::string_view message, std::string_view prompt)
{
    const bool at_cursor = err_shows_cursor();
    if (at_cursor)
        flush(); // what the terminal should show before it
    // Decided after the flush, which may leave the cursor in mid-line.
    std::string text = !at_line_start() && at_cursor ? "\n" : "";
    text += message::diagnostic(program_, message);
    text += prompt;
    // A message that cannot be written is given up: the run goes on.
    if (err_.put(text) && at_cursor)
        last_ = text.back();
}

} // namespace io
