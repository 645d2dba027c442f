/*
 * Holds the pure decisions of the main window: the progress dialog's text, the navigation tree's
 * view switches and dialogs, the ids of the views, the clock text and the look ids. Nothing here
 * keeps state; DecideNavigation's one side effect is the in_config_view flag it is passed.
 */
#include "app/shell_logic.h"

#include <cstdio>
#include <ctime>

namespace qavo {

int ProgressPercent(int count, int total) {
    // A total of zero or less, or a negative count, gives 0. The result is truncated: 55 of 56
    // gives 98, and a count above the total gives more than 100, such as 60 of 56 giving 107.
    if (total <= 0 || count < 0) return 0;
    const double ratio = static_cast<double>(static_cast<unsigned>(count)) /
                         static_cast<double>(static_cast<unsigned>(total));
    return static_cast<int>(ratio * 100.0);
}

std::string ProgressText(int mode, int count, int total, bool after_step) {
    const char* text = "";
    // Mode 2 and any unknown mode have an empty text, so only the percentage shows.
    switch (mode) {
        case 0:
            text = "Is downloading, please wait...   ";
            break;
        case 1:
            text = "Is synchronizing the QAVO host state later, please...";
            break;
        case 3:
            text = "Syncing system parameters, please wait ...";
            break;
        case 4:
            text = "Saving system log, please wait for a moment...";
            break;
        default:
            break;
    }
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", ProgressPercent(count, total));
    // In mode 4 the text and the percentage never appear together. In the other modes, for example
    // mode 3 with 28 of 56, the result is "Syncing system parameters, please wait ...50%".
    if (mode == 4) return after_step ? std::string(percent) : std::string(text);
    return std::string(text) + percent;
}

bool IsTopLevel(NavItem item) {
    switch (item) {
        case NavItem::kControl:
        case NavItem::kState:
        case NavItem::kConfig:
        case NavItem::kLog:
        case NavItem::kOther:
            return true;
        default:
            return false;
    }
}

bool IsConfigSubItem(NavItem item) {
    return item == NavItem::kEquipment || item == NavItem::kFireMode || item == NavItem::kGroup ||
           item == NavItem::kAudioPriority;
}

int ViewIdOf(NavItem item) {
    switch (item) {
        case NavItem::kControl:
            // The numbers are the ViewId values, so a view id compares equal to kControlView and
            // the others.
            return 101;
        case NavItem::kState:
            return 359;
        case NavItem::kConfig:
            return 500;
        case NavItem::kLog:
            return 319;
        case NavItem::kOther:
            return 320;
        default:
            return 0;
    }
}

NavDecision DecideNavigation(NavItem selected, bool pane_visible, bool logged_in,
                             bool& in_config_view) {
    NavDecision d;
    // With the pane visible and nobody logged in, the selection snaps back to CONTROL unless it is
    // CONTROL already; no view is switched and the flag is untouched.
    if (pane_visible && !logged_in) {
        d.snap_to_control = selected != NavItem::kControl;
        return d;
    }
    NavItem view = selected;
    // The first configuration sub-item after CONTROL or LOG switches to CONFIG itself. For
    // example, with the flag false, kGroup gives switch_view kConfig and sets the flag, and a
    // following kEquipment gives switch_view kEquipment.
    if (IsConfigSubItem(selected) && !in_config_view) {
        view = NavItem::kConfig;
        in_config_view = true;
    }
    d.switch_view = view;
    if (IsConfigSubItem(selected)) {
        d.open_dialog = true;
        d.reselect = NavItem::kConfig;
    } else if (selected == NavItem::kUserPassword || selected == NavItem::kSystemTiming) {
        d.open_dialog = true;
        d.reselect = NavItem::kOther;
    } else if (selected == NavItem::kImpedance) {
        d.open_dialog = true;
        d.reselect = NavItem::kControl;
    }
    // Only CONTROL and LOG clear the flag; STATE and OTHER leave it as it is.
    if (selected == NavItem::kControl || selected == NavItem::kLog) in_config_view = false;
    if (selected == NavItem::kConfig) in_config_view = true;
    return d;
}

std::string FormatClock(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Converts to local time with the POSIX localtime_r.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return text;
}

int ValidLook(int id) {
    // Ids 211 to 214, and any id outside 205 to 219, fall back to 210.
    if ((id >= 205 && id <= 210) || (id >= 215 && id <= 219)) return id;
    return 210;
}

}  // namespace qavo
