/*
 * Gives each thread its own state, built on first use.
 */
#include "ThreadState.h"

namespace mfc {

ThreadState &thread_state()
{
    thread_local ThreadState state;
    return state;
}

} // namespace mfc
