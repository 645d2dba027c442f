/*
 * Decides, for seven main-window command ids, whether each is enabled, from the login state and,
 * for import and save, from the central view; any other id gets no answer.
 */
#include "app/command_availability.h"

#include "app/shell_logic.h"

namespace qavo {

std::optional<bool> UserCommandEnabled(int command, bool logged_in, int current_view) {
    switch (command) {
        case kCommandLogin:
            return !logged_in;
        case kCommandExit:
        case kCommandFirmware:
        case kCommandReflash:
            return logged_in;
        case kCommandImport:
            return logged_in && current_view == kConfigView;
        case kCommandSave:
            return logged_in && (current_view == kConfigView || current_view == kLogView);
        case kCommandNetwork:
            // Network stays available even when nobody is logged in.
            return true;
        default:
            return std::nullopt;
    }
}

}  // namespace qavo
