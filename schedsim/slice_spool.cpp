/*
 * Ends the spool's writing, dropping the spool on failure.
 */
#include "schedsim/slice_spool.h"

namespace schedsim {

bool slice_spool::finish()
{
    // Already empty if a `put` failed.
    if (spool_ && !spool_->finish())
        spool_.reset();
    return spool_.has_value();
}

} // namespace schedsim
