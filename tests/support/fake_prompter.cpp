/*
 * Gives scripted answers to message boxes and records every box, all under one mutex so the code
 * under test may ask from another thread. Ask records the box, waits while Hold is in force, then
 * returns the next scripted answer or, with the script empty, a default picked from the button
 * set.
 */
#include "support/fake_prompter.h"

namespace qavo::testing {

void FakePrompter::Script(std::initializer_list<BoxAnswer> answers) {
    std::lock_guard lock(mutex_);
    // Answers are appended, so several Script calls queue up in order.
    script_.insert(script_.end(), answers);
}

void FakePrompter::Tell(const BoxRequest& request) {
    std::lock_guard lock(mutex_);
    asked_.push_back(request);
    told_.push_back(request);
}

std::vector<BoxRequest> FakePrompter::told() const {
    std::lock_guard lock(mutex_);
    return told_;
}

void FakePrompter::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void FakePrompter::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

BoxAnswer FakePrompter::Ask(const BoxRequest& request) {
    std::unique_lock lock(mutex_);
    asked_.push_back(request);
    // The box is recorded before the wait, so a test can see it was asked while it is still held
    // open.
    released_.wait(lock, [this] { return !held_; });
    if (!script_.empty()) {
        BoxAnswer answer = script_.front();
        script_.pop_front();
        return answer;
    }
    switch (request.buttons) {
        case BoxButtons::kYesNo:
        case BoxButtons::kYesNoCancel:
            return BoxAnswer::kYes;
        case BoxButtons::kRetryCancel:
            return BoxAnswer::kRetry;
        case BoxButtons::kAbortRetryIgnore:
            return BoxAnswer::kAbort;
        default:
            return BoxAnswer::kOk;
    }
}

std::vector<BoxRequest> FakePrompter::asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

}  // namespace qavo::testing
