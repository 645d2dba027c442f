#pragma once

#include <QObject>

#include "platform/fault_sound.h"

class QTimer;

namespace qavo {

// The fault warning as the PC's bell, rung at once and then once a second
// until stopped. Ringing the bell only asks the window system for it, so
// the GUI thread never waits on the sound.
class BellFaultSound final : public QObject, public FaultSound {
    Q_OBJECT
  public:
    explicit BellFaultSound(QObject* parent = nullptr);
    void Start() override;
    void Stop() override;

  private:
    QTimer* timer_;
};

}  // namespace qavo
