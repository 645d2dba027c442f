#pragma once

namespace qavo {

// The fault warning that the PC sounds. Both calls come from the GUI thread
// and return at once: the warning goes on by itself from Start until Stop.
// The console gives the PC's bell; tests give a fake.
class FaultSound {
  public:
    virtual ~FaultSound() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

}  // namespace qavo
