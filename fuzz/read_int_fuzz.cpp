// The console's number reading against a reader written apart from it: the
// same results, values and lines, number after number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/input.h"
#include "tests/oracle/dialogue_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    io::input in(text);
    model::numbers expected(text);
    for (;;) {
        std::int32_t value = 0;
        const io::read_result got = in.read_int(value);
        const model::number want = expected.next();
        if (got != want.result || (got == io::read_result::ok && value != want.value))
            std::abort();
        // The line a message names.
        if (in.where() != "stdin:" + std::to_string(want.line))
            std::abort();
        // Past a character that is no number, every read stops at it.
        if (got == io::read_result::end_of_input || got == io::read_result::not_a_number)
            return 0;
    }
}
