#pragma once

#include <QWidget>
#include <cstdint>

#include "app/shell_logic.h"
#include "platform/window_messages.h"

namespace qavo {

// A central view of the main window (its id: ViewId). A new one is made at every switch and
// destroyed at the next; notifications from the link reach the view shown.
class ConsoleView : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    virtual int viewId() const = 0;
    // WM_STATUS_CHANGED, WM_SOURCES_CHANGED, WM_FLAGS_CHANGED,
    // WM_HOST_LOG_RECEIVED; views ignore what they do not use.
    virtual void notify(WindowMessage message, intptr_t wparam) {
        (void)message;
        (void)wparam;
    }
};

}  // namespace qavo
