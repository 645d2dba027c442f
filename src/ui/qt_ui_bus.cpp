/*
 * Delivers UI notifications on the GUI thread through GuiDispatch, dropping a parameterless Post
 * whose twin is still queued.
 */
#include "ui/qt_ui_bus.h"

namespace qavo {

void QtUiBus::Post(UiTarget target, WindowMessage message, intptr_t wparam) {
    if (wparam == 0) {
        if (!pending_.MarkPending(target, message)) return;
        dispatch_.Post([this, target, message] {
            // It is marked handled before delivery, so a notification raised during delivery is
            // queued again.
            pending_.MarkHandled(target, message);
            deliver_(target, message, 0);
        });
        return;
    }
    dispatch_.Post([this, target, message, wparam] { deliver_(target, message, wparam); });
}

void QtUiBus::Send(UiTarget target, WindowMessage message, intptr_t wparam) {
    dispatch_.RunAndWait([&] { deliver_(target, message, wparam); });
}

}  // namespace qavo
