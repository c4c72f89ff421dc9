/*
 * Fails with a message naming the process whose completion time does not fit.
 */
#include "sched/completions.h"

#include <string>

#include "message/message.h"

namespace sched {

void reject_late_completion(std::size_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

} // namespace sched
