/*
 * Keeps a working copy of the fire alarm block and turns it into the FireModeView the dialog
 * shows. The constructor copies the block, the host count, the available zones and the message
 * counts from the model under its lock, then Refresh(true) pulls stored values into their ranges
 * and fills state_. Operator actions change copy_ and either patch state_ directly or rerun
 * Refresh; Compose adds parts it derives on each call (zone lines, relay checks, labels). Nothing
 * reaches the model until WriteBack, and CancelQuestion compares the copy with the model's block.
 * The alarm mode bits choose between per-contact settings and the neighbouring mode's global
 * settings, and most methods branch on them.
 */
#include "editors/fire_mode_cfg_logic.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "model/system_model.h"
#include "platform/text_format.h"

namespace qavo {
namespace {

// Layout of fire_flags: bits 0–1 play mode, bits 2–3 alarm mode, bit 4 the QAVO flag, bit 5 the
// ALERT flag.
constexpr uint32_t kPlayModeBits = 0x03;
constexpr uint32_t kModeBits = 0x0C;
constexpr uint32_t kQavoBit = 0x10;
constexpr uint32_t kAlertBit = 0x20;
// Inclusive bounds of the edits, matching the ranges in the dialog's captions.
constexpr uint32_t kMaxDelay = 300;
constexpr uint32_t kMaxSpan = 4;
constexpr uint32_t kMinPlayTime = 5;
constexpr uint32_t kMaxPlayTime = 300;
constexpr uint32_t kMinPlayCount = 1;
constexpr uint32_t kMaxPlayCount = 100;

constexpr const char* kIntegerText = "Enter an integer.";
constexpr const char* kByteText = "Enter an integer between 0 and 255.";
constexpr const char* kDelayText = "Your input is wrong, please enter a 0~300 between the integer.";
constexpr const char* kSpanText = "Your input is wrong, please enter a 0~4 between the integer.";
constexpr const char* kTimeText = "Your input is wrong, please enter a 5~300 between the integer.";
constexpr const char* kCountText = "Your input is wrong, please enter a 1~100 between the integer.";
constexpr const char* kDelayCaption = "Setting up time of fire alarm";
constexpr const char* kQavoCaption = "QAVO message playing time";
constexpr const char* kAlertCaption = "Alert message playing time";

// A stored message number (1 to count) as a list position; 0 shows none.
int MessagePosition(uint32_t number, unsigned count) {
    // Example: number 3 with count 5 gives position 2; a stored 0 gives -1, so nothing is
    // selected.
    return NumberPosition(number, 1, count);
}

// What the dialog's data exchange reads from an integer edit: blanks, an
// optional sign and digits, blanks. None when it is not such a number.
std::optional<long> ParseInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    const size_t digits = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        ++j;
    // A sign with no digits, or an empty text, is refused here: "+" and "" give none.
    if (j == digits) return std::nullopt;
    size_t end = j;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    // Anything after the trailing blanks is refused: "12a" gives none, while "  -7 " gives -7.
    if (end != text.size()) return std::nullopt;
    errno = 0;
    const long value = std::strtol(text.c_str() + i, nullptr, 10);
    // Values that fit a long but not an int are refused as well.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return value;
}

struct EditRange {
    uint32_t low;
    uint32_t high;
};

// Gives the inclusive range of each edit. The {0, 0} fallback only covers a value outside the
// enum.
EditRange RangeOf(FireEdit edit) {
    switch (edit) {
        case FireEdit::kDelay:
            return {0, kMaxDelay};
        case FireEdit::kPlus:
        case FireEdit::kMinus:
            return {0, kMaxSpan};
        case FireEdit::kQavoTime:
        case FireEdit::kAlertTime:
            return {kMinPlayTime, kMaxPlayTime};
        case FireEdit::kQavoCount:
        case FireEdit::kAlertCount:
            return {kMinPlayCount, kMaxPlayCount};
    }
    return {0, 0};
}

// `at` moved by `step` (-1 or +1) within 0 to n - 1, wrapping.
unsigned Wrap(unsigned at, int step, unsigned n) {
    // Adding n first keeps the left operand of % non-negative. Example: at 0, step -1, n 4 gives
    // (0 - 1 + 4) % 4 = 3. n must not be 0.
    const int count = static_cast<int>(n);
    return static_cast<unsigned>((static_cast<int>(at) + step + count) % count);
}

}  // namespace

// The model is locked only while its data is copied. host_count_ is at least 1, so the host cursor
// and the lists always have one host.
FireModeLogic::FireModeLogic(SystemModel& model) {
    {
        auto lock = model.Lock();
        const auto from = model.image.Block(kFireAlarmBlock);
        std::copy(from.begin(), from.end(), copy_.Block(kFireAlarmBlock).begin());
        host_count_ = std::max(1u, model.image.BoundedHostCount());
        for (unsigned h = 0; h < kMaxHosts; ++h)
            available_[h] = static_cast<uint8_t>(model.image.Get(fields::zone_work_enable, h));
        // The first-time form of the page refresh raises a live count of 0.
        if (model.live.qavo_message_count == 0) model.live.qavo_message_count = 1;
        // These writes change the live model itself, and the raised counts size the message lists,
        // so the lists are never empty.
        if (model.live.alert_message_count == 0) model.live.alert_message_count = 1;
        qavo_messages_ = model.live.qavo_message_count;
        alert_messages_ = model.live.alert_message_count;
    }
    Refresh(true);
}

// Replaces only the bits in mask. Example: flags 0x0D, mask 0x03, value 2 give 0x0E.
void FireModeLogic::SetFlags(uint32_t mask, uint32_t value) {
    const uint32_t flags = copy_.Get(fields::fire_flags);
    copy_.Set(fields::fire_flags, (flags & ~mask) | (value & mask));
}

// Rebuilds state_ from copy_ for the current mode, host and contact. It also writes to copy_: it
// clamps the delay, play times and counts, adjusts the play mode bits and sets both message flags.
// After such a write the copy can differ from the model without any operator change.
void FireModeLogic::Refresh(bool first) {
    const unsigned m = mode();
    const unsigned h = host_;
    const unsigned c = contact_;
    FireModeView& v = state_;
    const bool two = m == kNeighbourMode;

    // Bit c of the host's release field belongs to contact c. In neighbouring mode the box is
    // shown unchecked and disabled.
    v.release_checked = !two && ((copy_.Get(fields::contact_release, h) >> c) & 1);
    v.release_enabled = !two;
    const uint32_t flags = copy_.Get(fields::fire_flags);
    v.global_qavo_checked = flags & kQavoBit;
    v.global_alert_checked = flags & kAlertBit;
    // Bit c of the host's kind field set means ALERT for contact c, clear means QAVO; the two
    // boxes therefore always show opposite states.
    const bool alert_kind = (copy_.Get(fields::contact_msg_kind, h) >> c) & 1;
    v.contact_qavo_checked = !alert_kind;
    v.contact_alert_checked = alert_kind;

    // Only when the logic is built: stored message numbers above the counts are lowered to the
    // count for every contact of the first host_count_ hosts.
    if (first) {
        v.alarm_mode.entries = {"All zone", "Specify zone", "Neighboring  mode"};
        for (unsigned t = 0; t < host_count_; ++t) {
            for (unsigned k = 0; k < kContactsPerHost; ++k) {
                if (copy_.Get(fields::contact_qavo_msg, t, k) > qavo_messages_)
                    copy_.Set(fields::contact_qavo_msg, qavo_messages_, t, k);
                if (copy_.Get(fields::contact_alert_msg, t, k) > alert_messages_)
                    copy_.Set(fields::contact_alert_msg, alert_messages_, t, k);
            }
        }
        if (two) SetFlags(kQavoBit, kQavoBit);
    }
    // Entries run from 1 to the count; the global and contact lists share them.
    v.global_qavo_msg.entries = NumberEntries(1, qavo_messages_);
    v.contact_qavo_msg.entries = v.global_qavo_msg.entries;
    v.global_alert_msg.entries = NumberEntries(1, alert_messages_);
    v.contact_alert_msg.entries = v.global_alert_msg.entries;

    // In neighbouring mode the play mode bits hold 2 (time) or 3 (count); otherwise they hold 0 or
    // 1. The list position is the bits minus 2, or the bits themselves.
    if (two) {
        v.play_mode.entries = {"Specify the time to play", "Speicfies the number of times to play"};
        v.play_mode_icons = {"play_time", "play_count"};
    } else {
        v.play_mode.entries = {"All repeat", "One repeat"};
        v.play_mode_icons = {"all_repeat", "one_repeat"};
    }
    // A stored mode above kNeighbourMode leaves the alarm mode list with no selection.
    v.alarm_mode.selected = m <= kNeighbourMode ? static_cast<int>(m) : -1;

    if (copy_.Get(fields::alarm_delay) > kMaxDelay) copy_.Set(fields::alarm_delay, kMaxDelay);
    const uint32_t span = copy_.Get(fields::neighbour_span);
    // The plus value sits in the high nibble and the minus value in the low one. Only the shown
    // text is limited, not the copy: a span of 0x25 shows plus "2" and minus "4".
    v.plus_text = std::to_string(std::min(span >> 4, kMaxSpan));
    v.minus_text = std::to_string(std::min(span & 0x0F, kMaxSpan));
    for (const Field& f : {fields::qavo_play_time, fields::alert_play_time})
        copy_.Set(f, std::clamp(copy_.Get(f), kMinPlayTime, kMaxPlayTime));
    for (const Field& f : {fields::qavo_play_count, fields::alert_play_count})
        copy_.Set(f, std::clamp(copy_.Get(f), kMinPlayCount, kMaxPlayCount));
    v.delay_text = std::to_string(copy_.Get(fields::alarm_delay));
    v.qavo_time_text = std::to_string(copy_.Get(fields::qavo_play_time));
    v.alert_time_text = std::to_string(copy_.Get(fields::alert_play_time));
    v.qavo_count_text = std::to_string(copy_.Get(fields::qavo_play_count));
    v.alert_count_text = std::to_string(copy_.Get(fields::alert_play_count));
    v.span_enabled = two;

    if (two) {
        v.global_qavo_checked = true;
        v.global_alert_checked = true;
        // In neighbouring mode, play bits 0 or 1 become 2, so the time edits are the ones enabled.
        if ((copy_.Get(fields::fire_flags) & kPlayModeBits) < 2) SetFlags(kPlayModeBits, 2);
        SetFlags(kQavoBit | kAlertBit, kQavoBit | kAlertBit);
        v.global_qavo_msg.enabled = true;
        v.global_alert_msg.enabled = true;
        // The global lists show the messages of host 0, contact 0.
        v.global_qavo_msg.selected =
            MessagePosition(copy_.Get(fields::contact_qavo_msg, 0, 0), qavo_messages_);
        v.global_alert_msg.selected =
            MessagePosition(copy_.Get(fields::contact_alert_msg, 0, 0), alert_messages_);
        v.global_checks_enabled = true;
        v.contact_checks_enabled = false;
        v.contact_qavo_msg.enabled = false;
        v.contact_alert_msg.enabled = false;
        const uint32_t play = copy_.Get(fields::fire_flags) & kPlayModeBits;
        v.play_mode.selected = play == 2 ? 0 : 1;
        v.time_enabled = play == 2;
        v.count_enabled = play == 3;
    } else {
        // Outside neighbouring mode, play bits 2 or 3 fall back to 0 ("All repeat").
        if ((copy_.Get(fields::fire_flags) & kPlayModeBits) > 1) SetFlags(kPlayModeBits, 0);
        SetFlags(kQavoBit | kAlertBit, kQavoBit | kAlertBit);
        v.contact_qavo_msg.selected =
            MessagePosition(copy_.Get(fields::contact_qavo_msg, h, c), qavo_messages_);
        v.contact_alert_msg.selected =
            MessagePosition(copy_.Get(fields::contact_alert_msg, h, c), alert_messages_);
        v.contact_checks_enabled = true;
        v.contact_qavo_msg.enabled = true;
        v.contact_alert_msg.enabled = true;
        v.global_checks_enabled = false;
        v.global_qavo_msg.enabled = false;
        v.global_alert_msg.enabled = false;
        v.play_mode.selected = static_cast<int>(copy_.Get(fields::fire_flags) & kPlayModeBits);
        v.time_enabled = false;
        v.count_enabled = false;
    }
    // Only Specify zone mode lets the operator pick output zones.
    v.zones_enabled = m == kSpecifyZoneMode;
}

// Relay checks, zone lines and labels are derived here on each call, so methods that change only
// those never touch state_. Example: contact_ 0 gives "Contact 01".
FireModeView FireModeLogic::Compose() const {
    FireModeView v = state_;
    v.zone_list = ZoneList();
    const uint32_t relays = copy_.Get(fields::contact_relays, host_, contact_);
    for (unsigned r = 0; r < kRelaysPerContact; ++r)
        v.relay_checked[r] = (relays >> r) & 1;
    // Select all shows checked only when the relay field is exactly 0xFF.
    v.select_all_checked = relays == 0xFF;
    v.contact_label = Format("Contact %.2d", contact_ + 1);
    v.host_label = Format("Host %.2d", host_ + 1);
    return v;
}

std::vector<std::string> FireModeLogic::ZoneList() const {
    std::vector<std::string> lines;
    // Example: host_ 1, contact_ 2 give "Host - 02 contact 03:". The callback hands PartitionLines
    // this contact's zone mask for target host t.
    lines.push_back(Format("Host - %.2d ", host_ + 1) + Format("contact %.2d:", contact_ + 1));
    const std::vector<std::string> hosts_lines = PartitionLines(
        host_count_, 4,
        [&](unsigned t) {
            return static_cast<uint8_t>(copy_.Get(fields::contact_zones, host_, contact_, t));
        },
        "");
    lines.insert(lines.end(), hosts_lines.begin(), hosts_lines.end());
    return lines;
}

void FireModeLogic::ChooseAlarmMode(int index) {
    // An index out of range, or the mode already stored, changes nothing.
    if (index < 0 || index > static_cast<int>(kNeighbourMode)) return;
    const auto chosen = static_cast<unsigned>(index);
    if (chosen == mode()) return;
    // The mode goes into bits 2–3: index 2 gives 0x08.
    SetFlags(kModeBits, chosen << 2);
    if (chosen == kNeighbourMode) {
        // The contact cursor is pulled back to the last contact that neighbouring mode has.
        if (contact_ >= kNeighbourContacts) contact_ = kNeighbourContacts - 1;
    } else if (state_.play_mode.selected != 0 && state_.play_mode.selected != 1) {
        SetFlags(kPlayModeBits, 0);
    }
    // Refresh then sets the play mode bits the new mode allows and enables the matching controls.
    Refresh(false);
}

// Patches state_ without a Refresh. In neighbouring mode index 1 stores play bits 3 and enables
// the count edits; otherwise the index itself is stored.
void FireModeLogic::ChoosePlayMode(int index) {
    if (index < 0 || index > 1) return;
    state_.play_mode.selected = index;
    FireModeView& v = state_;
    if (neighbour()) {
        SetFlags(kPlayModeBits, 2 + static_cast<uint32_t>(index));
        v.global_qavo_checked = true;
        v.global_alert_checked = true;
        v.time_enabled = index == 0;
        v.count_enabled = index == 1;
        v.global_qavo_msg.enabled = true;
        v.global_alert_msg.enabled = true;
    } else {
        SetFlags(kPlayModeBits, static_cast<uint32_t>(index));
        v.global_qavo_checked = false;
        v.global_alert_checked = false;
        v.global_checks_enabled = false;
        v.global_qavo_msg.enabled = false;
        v.global_alert_msg.enabled = false;
        v.time_enabled = false;
        v.count_enabled = false;
    }
}

// Reads the stored value, so text typed into the edit but not yet checked is ignored. Example:
// QAVO time 5 stepped down gives clamp(4, 5, 300) = 5.
void FireModeLogic::StepEdit(FireEdit edit, int step) {
    uint32_t value = 0;
    switch (edit) {
        case FireEdit::kDelay:
            value = copy_.Get(fields::alarm_delay);
            break;
        case FireEdit::kPlus:
            value = copy_.Get(fields::neighbour_span) >> 4;
            break;
        case FireEdit::kMinus:
            value = copy_.Get(fields::neighbour_span) & 0x0F;
            break;
        case FireEdit::kQavoTime:
            value = copy_.Get(fields::qavo_play_time);
            break;
        case FireEdit::kAlertTime:
            value = copy_.Get(fields::alert_play_time);
            break;
        case FireEdit::kQavoCount:
            value = copy_.Get(fields::qavo_play_count);
            break;
        case FireEdit::kAlertCount:
            value = copy_.Get(fields::alert_play_count);
            break;
    }
    const EditRange range = RangeOf(edit);
    const long moved = std::clamp<long>(static_cast<long>(value) + step, range.low, range.high);
    // Within the range the edit takes the value without a word.
    (void)LeaveEdit(edit, std::to_string(moved));
}

// Works in two stages. A text that is not an integer, or a count outside 0–255, gets a warning:
// nothing is stored and the typed text stays shown. Otherwise the value is stored clamped to its
// range, its text shows the stored value, and a value that had to change gets an error box.
// Example: "abc" gives "Enter an integer."; "300" in a count edit passes the first stage but is
// stored as 100 with kCountText.
std::optional<FireEditRefusal> FireModeLogic::LeaveEdit(FireEdit edit, const std::string& text) {
    std::string* shown = nullptr;
    switch (edit) {
        case FireEdit::kDelay:
            shown = &state_.delay_text;
            break;
        case FireEdit::kPlus:
            shown = &state_.plus_text;
            break;
        case FireEdit::kMinus:
            shown = &state_.minus_text;
            break;
        case FireEdit::kQavoTime:
            shown = &state_.qavo_time_text;
            break;
        case FireEdit::kAlertTime:
            shown = &state_.alert_time_text;
            break;
        case FireEdit::kQavoCount:
            shown = &state_.qavo_count_text;
            break;
        case FireEdit::kAlertCount:
            shown = &state_.alert_count_text;
            break;
    }
    // Only an edit value outside the enum leaves shown null.
    if (!shown) return std::nullopt;
    const bool byte_edit = edit == FireEdit::kQavoCount || edit == FireEdit::kAlertCount;
    const std::optional<long> parsed = ParseInteger(text);
    if (!parsed || (byte_edit && (*parsed < 0 || *parsed > 255))) {
        // The data exchange refuses it: nothing is stored, the text stays.
        *shown = text;
        FireEditRefusal refusal;
        refusal.box.text = byte_edit ? kByteText : kIntegerText;
        refusal.box.icon = BoxIcon::kWarning;
        refusal.focus = edit;
        return refusal;
    }
    // Compared unsigned: a negative entry counts as too large.
    const auto value = static_cast<uint32_t>(static_cast<int>(*parsed));

    const char* message = nullptr;
    // The plus and minus edits keep this caption.
    const char* caption = kAppTitle;
    uint32_t corrected = value;
    switch (edit) {
        case FireEdit::kDelay:
            message = kDelayText;
            caption = kDelayCaption;
            if (value > kMaxDelay) corrected = kMaxDelay;
            copy_.Set(fields::alarm_delay, corrected);
            break;
        case FireEdit::kPlus:
        case FireEdit::kMinus: {
            message = kSpanText;
            // Only the chosen nibble is rewritten: span 0x31 with plus 2 becomes 0x21.
            if (value > kMaxSpan) corrected = kMaxSpan;
            const uint32_t span = copy_.Get(fields::neighbour_span);
            copy_.Set(fields::neighbour_span, edit == FireEdit::kPlus
                                                  ? (span & 0x0F) | (corrected << 4)
                                                  : (span & 0xF0) | corrected);
            break;
        }
        case FireEdit::kQavoTime:
        case FireEdit::kAlertTime:
            message = kTimeText;
            caption = edit == FireEdit::kQavoTime ? kQavoCaption : kAlertCaption;
            // Example: "-1" in a time edit becomes 4294967295 after the cast and is stored as 300.
            corrected = std::clamp(value, kMinPlayTime, kMaxPlayTime);
            copy_.Set(
                edit == FireEdit::kQavoTime ? fields::qavo_play_time : fields::alert_play_time,
                corrected);
            break;
        case FireEdit::kQavoCount:
        case FireEdit::kAlertCount:
            message = kCountText;
            caption = edit == FireEdit::kQavoCount ? kQavoCaption : kAlertCaption;
            corrected = std::clamp(value, kMinPlayCount, kMaxPlayCount);
            copy_.Set(
                edit == FireEdit::kQavoCount ? fields::qavo_play_count : fields::alert_play_count,
                corrected);
            break;
    }
    *shown = std::to_string(corrected);
    // A value already in its range is stored without a box.
    if (corrected == value) return std::nullopt;
    FireEditRefusal refusal;
    refusal.box.text = message;
    refusal.box.caption = caption;
    refusal.box.icon = BoxIcon::kError;
    refusal.focus = edit;
    return refusal;
}

// Sets the flag but never clears it, and outside neighbouring mode it does nothing, so the box
// stays checked.
void FireModeLogic::ClickGlobalQavo() {
    if (!neighbour()) return;
    SetFlags(kQavoBit, kQavoBit);
    state_.global_qavo_checked = true;
}

void FireModeLogic::ClickGlobalAlert() {
    if (!neighbour()) return;
    SetFlags(kAlertBit, kAlertBit);
    state_.global_alert_checked = true;
}

void FireModeLogic::ChooseGlobalQavoMsg(int index) {
    if (!neighbour() || index < 0 || index >= static_cast<int>(qavo_messages_)) return;
    // The global choice is stored for contact 0 of the current host.
    copy_.Set(fields::contact_qavo_msg, static_cast<uint32_t>(index) + 1, host_, 0);
    state_.global_qavo_msg.selected = index;
}

void FireModeLogic::ChooseGlobalAlertMsg(int index) {
    if (!neighbour() || index < 0 || index >= static_cast<int>(alert_messages_)) return;
    copy_.Set(fields::contact_alert_msg, static_cast<uint32_t>(index) + 1, host_, 0);
    state_.global_alert_msg.selected = index;
}

// Checking QAVO clears the contact's kind bit and unchecking sets it, so exactly one of the two
// boxes is checked.
void FireModeLogic::ClickContactQavo(bool checked) {
    if (neighbour()) return;
    const uint32_t kinds = copy_.Get(fields::contact_msg_kind, host_);
    const uint32_t bit = 1u << contact_;
    copy_.Set(fields::contact_msg_kind, checked ? kinds & ~bit : kinds | bit, host_);
    state_.contact_qavo_checked = checked;
    state_.contact_alert_checked = !checked;
}

void FireModeLogic::ClickContactAlert(bool checked) {
    if (neighbour()) return;
    const uint32_t kinds = copy_.Get(fields::contact_msg_kind, host_);
    const uint32_t bit = 1u << contact_;
    copy_.Set(fields::contact_msg_kind, checked ? kinds | bit : kinds & ~bit, host_);
    state_.contact_alert_checked = checked;
    state_.contact_qavo_checked = !checked;
}

void FireModeLogic::ChooseContactQavoMsg(int index) {
    if (index < 0 || index >= static_cast<int>(qavo_messages_)) return;
    copy_.Set(fields::contact_qavo_msg, static_cast<uint32_t>(index) + 1, host_, contact_);
    state_.contact_qavo_msg.selected = index;
}

void FireModeLogic::ChooseContactAlertMsg(int index) {
    if (index < 0 || index >= static_cast<int>(alert_messages_)) return;
    copy_.Set(fields::contact_alert_msg, static_cast<uint32_t>(index) + 1, host_, contact_);
    state_.contact_alert_msg.selected = index;
}

void FireModeLogic::ClickRelease(bool checked) {
    if (neighbour()) return;
    const uint32_t bits = copy_.Get(fields::contact_release, host_);
    const uint32_t bit = 1u << contact_;
    copy_.Set(fields::contact_release, checked ? bits | bit : bits & ~bit, host_);
    state_.release_checked = checked;
}

// Changes only copy_, since Compose derives the relay checks from it on each call.
void FireModeLogic::ClickRelay(unsigned relay, bool checked) {
    if (relay >= kRelaysPerContact) return;
    const uint32_t bits = copy_.Get(fields::contact_relays, host_, contact_);
    const uint32_t bit = 1u << relay;
    copy_.Set(fields::contact_relays, checked ? bits | bit : bits & ~bit, host_, contact_);
}

void FireModeLogic::ClickSelectAll(bool checked) {
    copy_.Set(fields::contact_relays, checked ? 0xFF : 0, host_, contact_);
}

void FireModeLogic::MoveContact(int step) {
    const unsigned n = contacts();
    contact_ = Wrap(contact_, step, n);
    // Outside neighbouring mode, Refresh reloads the per-contact checks and lists for the new
    // contact; Compose picks up relays and zones in either mode.
    if (!neighbour()) Refresh(false);
}

void FireModeLogic::ContactUp() {
    MoveContact(-1);
}

void FireModeLogic::ContactDown() {
    MoveContact(+1);
}

void FireModeLogic::MoveHost(int step) {
    // With a single host the cursor cannot move.
    if (host_count_ == 1) return;
    const unsigned n = host_count_;
    host_ = Wrap(host_, step, n);
    if (!neighbour()) Refresh(false);
}

void FireModeLogic::HostPrevious() {
    MoveHost(-1);
}

void FireModeLogic::HostNext() {
    MoveHost(+1);
}

std::optional<ZoneSelInput> FireModeLogic::ZoneRequest() const {
    if (mode() != kSpecifyZoneMode) return std::nullopt;
    ZoneSelInput input;
    input.caption = Format("Host %.2d - Contact %.2d Partition selection", host_ + 1, contact_ + 1);
    input.host_count = host_count_;
    input.current_host = host_;
    // Masks for all kMaxHosts targets are passed; host_count_ tells the selection how many of them
    // exist.
    for (unsigned t = 0; t < kMaxHosts; ++t)
        input.selected_zones[t] =
            static_cast<uint8_t>(copy_.Get(fields::contact_zones, host_, contact_, t));
    input.available_zones = available_;
    return input;
}

// Writes every target's mask; the zone lines come from Compose, so no Refresh is needed.
void FireModeLogic::SetContactZones(const ZoneMasks& zones) {
    for (unsigned t = 0; t < kMaxHosts; ++t)
        copy_.Set(fields::contact_zones, zones[t], host_, contact_, t);
}

// Only the fire alarm block is copied back, under the model's lock; the copy stays in use for
// further edits.
void FireModeLogic::WriteBack(SystemModel& model) const {
    const auto from = copy_.Block(kFireAlarmBlock);
    auto lock = model.Lock();
    std::copy(from.begin(), from.end(), model.image.Block(kFireAlarmBlock).begin());
}

// The blocks are compared under the model's lock. Equal blocks give no question; otherwise the
// question has kAppTitle as caption and no icon.
std::optional<BoxRequest> FireModeLogic::CancelQuestion(const SystemModel& model) const {
    const auto mine = copy_.Block(kFireAlarmBlock);
    bool same = false;
    {
        auto lock = model.Lock();
        const auto theirs = model.image.Block(kFireAlarmBlock);
        same = std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
    }
    if (same) return std::nullopt;
    return GiveUpQuestion(kAppTitle, BoxIcon::kNone);
}

}  // namespace qavo
