// A scheduler's report read back and checked, in either table shape and
// with its slices when it has them: the schedule as stretches of time on
// the processor, and the figures that sum it up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/blocks.h"
#include "memory/large_block.h"

namespace gantt {

// Process `id` held the processor from `start` to `end`; `end` equals
// `start` for a burst of 0. With `id` equal to `busy_stretch`, processes
// not told apart held it throughout.
struct run {
    std::int32_t start;
    std::int32_t end;
    std::int32_t id;
    std::int32_t arrival; // of the process
};
inline constexpr std::int32_t busy_stretch = -2;

// "P<id>": how charts and messages name process `id`.
std::string process_name(std::int32_t id);

struct figures {
    std::int64_t processes = 0;
    std::int64_t makespan = 0; // from time 0 to the last completion
    std::int64_t busy = 0; // the sum of the bursts
    std::int64_t idle = 0; // makespan - busy
    // Undefined for a makespan of 0.
    std::optional<double> utilisation; // busy / makespan, in percent
    std::optional<double> throughput; // processes / makespan
    // Undefined for an empty batch.
    std::optional<double> average_turnaround;
    std::optional<double> average_waiting;
    std::optional<std::int32_t> longest_wait;
    std::int32_t longest_waiter = -1; // the lowest id among equal waits
    // Response: from arrival to the first time on the processor.
    std::optional<double> average_response;
    std::optional<std::int32_t> longest_response;
    std::int32_t longest_responder = -1; // the lowest id among equals
    // The times the processor passed from one process to another, idle
    // between them or not; a process with a burst of 0 never holds it.
    std::int64_t context_switches = 0;
};

// A row of the report's table as it was read; `pr` is 0 in a table
// without priorities.
struct table_row {
    std::int32_t id, at, bt, pr, et, tat, wt;
};

struct report {
    std::string title; // the file name, or "stdin"
    // In time order: a run a process, or a run a slice; or, for a report
    // of more slices than it has processes (and than a chart could label),
    // the busy stretches, which give the busy time of any stretch of time
    // exactly in memory that follows the idle gaps rather than the slices.
    memory::large_vector<run> runs;
    bool each_process_shown = true; // false when `runs` are busy stretches
    bool sliced = false; // the report lists its slices
    bool priorities = false; // the table has a PR column
    // With slices, each process's wait (TAT - BT) in id order; empty
    // without slices, where the runs give it.
    memory::large_vector<std::int32_t> waits;
    figures summary;
    // Only when asked for: the table's rows in id order. The runs are
    // then every slice, never merged into busy stretches.
    std::vector<table_row> table;
};

// What to keep beside the runs and the figures.
enum class keep { runs, table };

// Lines of a report from a file descriptor or from memory, read in blocks,
// so that a report of any size takes memory for its runs only. A line is
// held whole in the block with its newline, so the block has room for the
// longest line and one byte more.
class line_source {
public:
    explicit line_source(int fd);
    explicit line_source(std::string_view memory);

    // The next line without its newline; false at the end of the input.
    // A line longer than `longest_line` is cut there, and `cut` says so;
    // a last line that the input ends without its newline, `unended`.
    bool next(std::string_view& line);
    // The bytes not yet read, at least `least` of them unless the input
    // ends first, with a zero byte after them; `take_line` then takes the
    // first `size` of them as one line, its newline included.
    std::string_view ahead(std::size_t least);
    void take_line(std::size_t size) { take_lines(size, 1); }
    // The first `size` bytes taken as `count` lines.
    void take_lines(std::size_t size, std::size_t count)
    {
        begin_ += size;
        number_ += static_cast<std::int64_t>(count);
    }
    bool cut() const { return cut_; }
    bool unended() const { return unended_; }
    // The longest line read whole, without its newline.
    static constexpr std::size_t longest_line = io::block_size;
    // The number of the line `next` gave last, from 1; at the end of the
    // input, the number of the line where it ended.
    std::int64_t number() const { return number_; }
    // The bytes taken as lines so far, and how many the whole input holds
    // when that is known (a file, or memory); 0 when it is not.
    std::uint64_t taken() const { return taken_before_ + begin_; }
    std::uint64_t size() const { return size_; }

private:
    bool fill();

    io::block_source source_;
    std::string_view memory_; // what the source holds
    std::uint64_t taken_before_ = 0; // the bytes before the buffer's
    std::uint64_t size_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool cut_ = false;
    bool unended_ = false;
    std::int64_t number_ = 0;
};

// Reads and checks a whole report; a fault throws `message::failure` as
// "TITLE:LINE: what is wrong".
report read_report(line_source& lines, std::string title, keep what = keep::runs);

// `read_report` on bytes in memory.
report read_report(std::string_view text, std::string title, keep what = keep::runs);

} // namespace gantt
