#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "model/fault_watch.h"
#include "platform/fault_sound.h"

class QAction;
class QLabel;
class QSettings;
class QWidget;

namespace qavo {

// The profile's value that turns the fault warning's sound on or off.
inline constexpr const char* kFaultSoundKey = "FaultWarningSound";

// The fault warning of the main window: it follows the model with a
// FaultWatch, sounds the warning, shows "Fault: n" in its status-bar pane
// and holds the Silence command and the sound setting. The main window
// calls update() at every status notification and acknowledge() on
// ACK / RESET; all of it runs on the GUI thread.
class CFaultWarning : public QObject {
    Q_OBJECT
  public:
    // A snapshot of the model, taken under its lock.
    using ReadSnapshot = std::function<FaultSnapshot()>;
    // The user profile, where the setting is kept.
    using OpenProfile = std::function<std::unique_ptr<QSettings>()>;

    // Asked before the sound is switched on or off: true lets it go on (the
    // main window asks for a logged-in operator and notes who did it).
    using AllowSwitch = std::function<bool(bool on)>;

    CFaultWarning(FaultSound& sound, ReadSnapshot read, OpenProfile profile, QWidget* parent);
    void setAllowSwitch(AllowSwitch allow) { allow_ = std::move(allow); }

    // The host's status or the link state changed: reads the model again.
    void update();
    // ACK / RESET was pressed.
    void acknowledge();
    // Silence (menu and toolbar): the PC stops sounding, the host is not told.
    void silence();
    // The setting (View menu), stored in the profile, once allowed; a
    // refused switch leaves the setting and the menu as they were.
    void setSoundEnabled(bool on);

    const FaultWatch& watch() const { return watch_; }
    QAction* silenceAction() const { return silence_; }
    QAction* soundAction() const { return sound_setting_; }
    QLabel* pane() const { return pane_; }
    // "Fault warning sound off", shown while the sound is off.
    QLabel* soundOffPane() const { return sound_off_pane_; }

  private:
    void show();

    FaultSound& sound_;
    ReadSnapshot read_;
    OpenProfile profile_;
    AllowSwitch allow_;
    FaultWatch watch_;
    bool playing_ = false;
    QAction* silence_;
    QAction* sound_setting_;
    QLabel* pane_;
    QLabel* sound_off_pane_;
};

}  // namespace qavo
