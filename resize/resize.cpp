#include "resize/resize.h"
#include "io/runner.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "resize/myrealloc.h"

namespace resize {

namespace {

struct free_block {
    void operator()(void* block) const { std::free(block); }
};

// The array's block, freed on every way out.
using array = std::unique_ptr<std::int32_t[], free_block>;

// A count that cannot be read (end of input, or no number there) stays 0;
// a number outside the 32-bit range or a negative one is rejected, or at a
// terminal asked for again.
std::int32_t read_count(io::input& in, const char* what)
{
    for (;;) {
        std::int32_t count = 0;
        const io::read_result result = in.read_int(count);
        if (result == io::read_result::ok && count >= 0)
            return count;
        if (result == io::read_result::end_of_input || result == io::read_result::not_a_number)
            return 0;
        io::reject_or_ask_again(in, result, what);
    }
}

std::uint64_t bytes_of(std::int32_t count)
{
    return static_cast<std::uint64_t>(count) * sizeof(std::int32_t);
}

[[noreturn]] void cannot_allocate(const char* what, std::uint64_t bytes)
{
    message::fail({what, "cannot allocate " + std::to_string(bytes) + " bytes"});
}

void write_elements(io::output& out, const std::int32_t* elements, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        out.write_int(elements[i]);
        out.write(" ");
    }
}

} // namespace

void run_dialogue(io::input& in, io::output& out)
{
    out.prompt("Enter original array size:");
    const std::int32_t original = read_count(in, "original array size");
    array elements(static_cast<std::int32_t*>(std::malloc(bytes_of(original))));
    if (!elements && original > 0)
        cannot_allocate("original array", bytes_of(original));
    for (std::int32_t i = 0; i < original; ++i)
        elements[i] = 100;
    write_elements(out, elements.get(), original);

    out.write("\n");
    out.prompt("Enter new array size: ");
    const std::int32_t wanted = read_count(in, "new array size");
    void* moved = myrealloc(elements.get(), bytes_of(original), bytes_of(wanted));
    if (moved == nullptr && wanted > 0)
        cannot_allocate("new array", bytes_of(wanted)); // the old block is still ours
    static_cast<void>(elements.release()); // myrealloc has freed it
    elements.reset(static_cast<std::int32_t*>(moved));
    for (std::int32_t j = original; j < wanted; ++j)
        elements[j] = 0;
    write_elements(out, elements.get(), wanted);
    out.write("\n");
}

int run_program(const char* name)
{
    return io::run_on_standard_streams(name, run_dialogue);
}

int run_program(std::string_view in, std::string& out, std::string& err)
{
    return io::run_in_memory("resize", run_dialogue, in, out, err);
}

} // namespace resize
