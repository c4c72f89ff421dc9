// A whole resize dialogue on any bytes, against the output worked out from
// the counts it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "resize/resize.h"
#include "tests/oracle/dialogue_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::int32_t largest_count = 1 << 16;
    const auto want = model::resize(input, largest_count);
    if (!want)
        return 0; // too much output to be worth the time
    std::string out;
    std::string err;
    const int status = resize::run_program(input, out, err);
    if (status != want->status || out != want->out || err != want->err)
        std::abort();
    return 0;
}
