// The resize dialogue: an array of 100s of the size asked for, moved by
// myrealloc into a block of the second size asked for, the added elements set
// to 0, printed before and after.
#pragma once

#include <string>
#include <string_view>

#include "io/input.h"
#include "io/output.h"
#include "message/message.h"

namespace resize {

// The whole dialogue; throws `message::failure` on a rejected count, an
// allocation that fails or a failed write.
void run_dialogue(io::input& in, io::output& out);

// `run_dialogue` on the standard streams as program `name`; returns the
// exit status.
int run_program(const char* name);

// `run_dialogue` on bytes in memory, for tests and fuzzing.
int run_program(std::string_view in, std::string& out, std::string& err);

} // namespace resize
