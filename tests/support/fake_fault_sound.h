/*
 * Counts the Start and Stop calls made on a fault sound and keeps whether the last of them left it
 * playing, so a test can check what the console asked for.
 */
#pragma once

#include "platform/fault_sound.h"

namespace qavo::testing {

// Records what the console asked of the sound.
class FakeFaultSound final : public FaultSound {
  public:
    void Start() override {
        ++starts_;
        playing_ = true;
    }
    void Stop() override {
        ++stops_;
        playing_ = false;
    }
    bool playing() const { return playing_; }
    int starts() const { return starts_; }
    int stops() const { return stops_; }

  private:
    bool playing_ = false;
    int starts_ = 0;
    int stops_ = 0;
};

}  // namespace qavo::testing
