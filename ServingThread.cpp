/*
 * Runs a callable on a POSIX thread of a set stack size, which is joined at the latest when its
 * owner is destroyed or assigned over. The callable travels on the heap to run_work, which frees
 * it after the call.
 */
#include "host/server/ServingThread.h"

#include <memory>
#include <utility>

namespace host::server {
namespace {

void *run_work(void *work)
{
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()> *>(work));
    (*owned)();
    return nullptr;
}

} // namespace

ServingThread::ServingThread(std::function<void()> work)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, stack_size);
    started_ = pthread_create(&thread_, &attributes, run_work, owned.get()) == 0;
    pthread_attr_destroy(&attributes);
    // Once the thread exists, run_work owns the callable; if creation failed, the unique_ptr still
    // frees it here.
    if (started_)
        owned.release();
}

ServingThread::ServingThread(ServingThread &&other) noexcept
    : thread_(other.thread_), started_(std::exchange(other.started_, false))
{
}

ServingThread &ServingThread::operator=(ServingThread &&other) noexcept
{
    if (this != &other) {
        join();
        thread_ = other.thread_;
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

ServingThread::~ServingThread()
{
    join();
}

void ServingThread::join()
{
    if (started_)
        pthread_join(thread_, nullptr);
    started_ = false;
}

} // namespace host::server
