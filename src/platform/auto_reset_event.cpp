/*
 * Implements an event that wakes one waiter and then clears itself. Wait and WaitFor consume the
 * flag under the mutex, so each Signal lets at most one wait through. A Signal that arrives with
 * no waiter stays set until the next wait.
 */
#include "platform/auto_reset_event.h"

namespace qavo {

void AutoResetEvent::Signal() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    // The notify comes after the lock is released, so the woken waiter does not block on the
    // mutex.
    cv_.notify_one();
}

void AutoResetEvent::Clear() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void AutoResetEvent::Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

bool AutoResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
    signalled_ = false;
    return true;
}

bool AutoResetEvent::IsSignalled() const {
    std::lock_guard lock(mutex_);
    return signalled_;
}

}  // namespace qavo
