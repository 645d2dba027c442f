#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/prompter.h"

namespace qavo::testing {

// Answers message boxes from a script and records every box asked for.
// With the script empty it answers the first button (Ok, Yes, Abort, Retry).
// Boxes that only tell are recorded among the asked ones too, and apart.
class FakePrompter final : public Prompter {
  public:
    ~FakePrompter() override { Release(); }
    void Script(std::initializer_list<BoxAnswer> answers);
    BoxAnswer Ask(const BoxRequest& request) override;
    void Tell(const BoxRequest& request) override;
    std::vector<BoxRequest> asked() const;
    std::vector<BoxRequest> told() const;
    // From now on a box asked stays open, as a real one does while the
    // operator is away: Ask returns only after Release().
    void Hold();
    void Release();

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<BoxRequest> told_;
    std::deque<BoxAnswer> script_;
    std::vector<BoxRequest> asked_;
};

}  // namespace qavo::testing
