/*
 * Rings the bell with QApplication::beep at Start and then at each tick of a one-second timer
 * owned by this object, until Stop halts it.
 */
#include "shell/bell_fault_sound.h"

#include <QApplication>
#include <QTimer>

namespace qavo {

BellFaultSound::BellFaultSound(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [] { QApplication::beep(); });
}

void BellFaultSound::Start() {
    // A Start while already ringing changes nothing, so the one-second rhythm is kept.
    if (timer_->isActive()) return;
    QApplication::beep();
    timer_->start();
}

void BellFaultSound::Stop() {
    timer_->stop();
}

}  // namespace qavo
