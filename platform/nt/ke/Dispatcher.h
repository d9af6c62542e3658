#pragma once

#include <ntddk.h>

#include <mutex>

namespace nt::ke {

// One lock guards the state of every dispatcher object and every wait list, as the dispatcher
// database lock does; no other lock is taken while it is held.
std::mutex &dispatcher_lock();

void initialize_header(DISPATCHER_HEADER &header, UCHAR type, LONG signal_state);

// Sets a thread object's state to signalled when the thread ends; takes the dispatcher lock.
void signal_thread_end(PKTHREAD thread);

} // namespace nt::ke
