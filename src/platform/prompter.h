#pragma once

#include <string>

namespace qavo {

// The title of the main window; message boxes without a caption of their
// own carry it.
inline constexpr const char* kAppTitle = "EmergencyVoiceAlarmSystem";

enum class BoxButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kRetryCancel, kAbortRetryIgnore };
enum class BoxIcon { kNone, kError, kWarning, kInformation, kQuestion };
enum class BoxAnswer { kOk, kCancel, kYes, kNo, kAbort, kRetry, kIgnore };

struct BoxRequest {
    std::string text;
    std::string caption = kAppTitle;
    BoxButtons buttons = BoxButtons::kOk;
    BoxIcon icon = BoxIcon::kNone;
    bool foreground = false;  // bring the box to the foreground
    friend bool operator==(const BoxRequest&, const BoxRequest&) = default;
};

// Message boxes. May be called from any thread; the implementation shows
// the box on the GUI thread.
class Prompter {
  public:
    virtual ~Prompter() = default;
    // Shows a box and waits for the answer.
    virtual BoxAnswer Ask(const BoxRequest& request) = 0;
    // Shows a box that only tells (its one button is OK) and returns at
    // once: the worker and the receive loops use it, so that no request,
    // heartbeat or status read waits while the box is open. A prompter that
    // answers at once may simply ask.
    virtual void Tell(const BoxRequest& request) { Ask(request); }
};

}  // namespace qavo
