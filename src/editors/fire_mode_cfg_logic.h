#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editors/editor_logic.h"
#include "editors/zone_sel_logic.h"
#include "model/param_image.h"
#include "platform/prompter.h"

namespace qavo {

class SystemModel;

inline constexpr const char* kFireModeCaption = "Fire Alarm Configuration";
inline constexpr const char* kReleaseTip =
    "When the trigger state is released, stop playing the activation information.";
inline constexpr unsigned kContactsPerHost = 8;
inline constexpr unsigned kNeighbourContacts = 6;
inline constexpr unsigned kRelaysPerContact = 8;

// The alarm modes as bits 2-3 of fire_flags hold them; 3 is shown as none
// and treated as the first two.
enum FireAlarmMode : uint8_t { kAllZoneMode = 0, kSpecifyZoneMode = 1, kNeighbourMode = 2 };

// The seven range-checked edits.
enum class FireEdit { kDelay, kPlus, kMinus, kQavoTime, kAlertTime, kQavoCount, kAlertCount };

// A refused edit: the box to show, then the focus back to `focus` with its
// whole text selected. The edit's text is in the view.
struct FireEditRefusal {
    BoxRequest box;
    FireEdit focus = FireEdit::kDelay;
    friend bool operator==(const FireEditRefusal&, const FireEditRefusal&) = default;
};

// Everything the fire alarm dialog shows, as it must show it now.
struct FireModeView {
    // Alarm mode  config
    ListState alarm_mode;
    ListState play_mode;
    // Icon names of the play-mode entries, one per entry; the dialog maps
    // them to pictures.
    std::vector<std::string> play_mode_icons;
    std::string delay_text;
    std::string plus_text;
    std::string minus_text;
    bool span_enabled = false;  // "+", "-" and their spins
    bool global_qavo_checked = false;
    bool global_alert_checked = false;
    bool global_checks_enabled = false;
    ListState global_qavo_msg;
    ListState global_alert_msg;
    std::string qavo_time_text;
    std::string alert_time_text;
    std::string qavo_count_text;
    std::string alert_count_text;
    bool time_enabled = false;   // both play-time edits and spins
    bool count_enabled = false;  // both play-count edits and spins
    // Host contact config
    bool contact_qavo_checked = false;
    bool contact_alert_checked = false;
    bool contact_checks_enabled = false;
    ListState contact_qavo_msg;
    ListState contact_alert_msg;
    bool release_checked = false;
    bool release_enabled = false;
    std::vector<std::string> zone_list;
    bool zones_enabled = false;  // the zone list and "..."
    std::array<bool, kRelaysPerContact> relay_checked{};
    bool select_all_checked = false;
    std::string contact_label;
    std::string host_label;
};

// The decisions of the "Fire Alarm Configuration" dialog: the working copy
// of block 2, the cursor (host, contact) and the state of the controls. The
// image is read when the dialog opens and written only by WriteBack.
class FireModeLogic {
  public:
    // Copies block 2 under the model's lock and runs the first page
    // refresh; live message counts of 0 are raised to 1 there.
    explicit FireModeLogic(SystemModel& model);

    FireModeView View() const { return Compose(); }

    // Alarm mode  config
    void ChooseAlarmMode(int index);
    void ChoosePlayMode(int index);
    // An edit lost the focus with `text` in it.
    [[nodiscard]] std::optional<FireEditRefusal> LeaveEdit(FireEdit edit, const std::string& text);
    // The edit's spin: the stored value moved by `step`, held within the
    // edit's range (a spin never makes a value the edit refuses), stored
    // and shown.
    void StepEdit(FireEdit edit, int step);
    void ClickGlobalQavo();
    void ClickGlobalAlert();
    void ChooseGlobalQavoMsg(int index);
    void ChooseGlobalAlertMsg(int index);

    // Host contact config. `checked` is what the box shows after the click.
    void ClickContactQavo(bool checked);
    void ClickContactAlert(bool checked);
    void ChooseContactQavoMsg(int index);
    void ChooseContactAlertMsg(int index);
    void ClickRelease(bool checked);
    void ClickRelay(unsigned relay, bool checked);
    void ClickSelectAll(bool checked);
    void ContactUp();
    void ContactDown();
    void HostPrevious();
    void HostNext();

    // "...": what the zone selection opens with, only in "Specify zone";
    // and its masks on "OK".
    std::optional<ZoneSelInput> ZoneRequest() const;
    void SetContactZones(const ZoneMasks& zones);

    // "Application" and "OK": the working copy into block 2 of the image.
    void WriteBack(SystemModel& model) const;
    // "Cancel": the question to ask, or none when the copy equals block 2.
    std::optional<BoxRequest> CancelQuestion(const SystemModel& model) const;

    unsigned current_host() const { return host_; }
    unsigned current_contact() const { return contact_; }
    unsigned mode() const { return (copy_.Get(fields::fire_flags) >> 2) & 3; }
    // The working copy of a block 2 field.
    uint32_t Get(const Field& field, uint32_t i = 0, uint32_t j = 0, uint32_t k = 0) const {
        return copy_.Get(field, i, j, k);
    }

  private:
    bool neighbour() const { return mode() == kNeighbourMode; }
    unsigned contacts() const { return neighbour() ? kNeighbourContacts : kContactsPerHost; }
    void SetFlags(uint32_t mask, uint32_t value);
    void Refresh(bool first);
    void MoveContact(int step);
    void MoveHost(int step);
    FireModeView Compose() const;
    std::vector<std::string> ZoneList() const;

    ParamImage copy_;  // block 2 only is used
    unsigned host_count_ = 1;
    ZoneMasks available_{};
    unsigned qavo_messages_ = 1;
    unsigned alert_messages_ = 1;
    unsigned host_ = 0;
    unsigned contact_ = 0;
    FireModeView state_;  // the controls whose state is kept between actions
};

}  // namespace qavo
