#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/command_job.h"
#include "link/network_settings.h"
#include "model/fault_watch.h"

namespace qavo {

// What a window tells the operator journal: the action and its details.
// The journal adds the time and, unless `user` is given, the name of the
// operator logged in.
struct JournalNote {
    std::string action;
    std::string detail;
    std::optional<std::string> user;
    friend bool operator==(const JournalNote&, const JournalNote&) = default;
};

// Takes a note for the journal. It never fails the command it records: a
// journal that cannot be written says so on its own.
using JournalFunction = std::function<void(JournalNote)>;

// Said when a row cannot be written.
inline constexpr const char* kJournalFailedText =
    "The operator journal could not be written to the database. The command itself has been "
    "carried out.";

// The actions the journal records.
inline constexpr std::string_view kJournalLogin = "Login";
inline constexpr std::string_view kJournalLoginFailed = "Login failed";
inline constexpr std::string_view kJournalLogout = "Logout";
inline constexpr std::string_view kJournalAccount = "Account changed";
inline constexpr std::string_view kJournalAckReset = "ACK / RESET";
inline constexpr std::string_view kJournalSilence = "Silence";
inline constexpr std::string_view kJournalAudio = "Audio";
inline constexpr std::string_view kJournalZoneCell = "Zone";
inline constexpr std::string_view kJournalRelay = "Relay";
inline constexpr std::string_view kJournalApplication = "Application";
inline constexpr std::string_view kJournalImpedance = "Impedance";
inline constexpr std::string_view kJournalConfigSaved = "Configuration saved";
inline constexpr std::string_view kJournalConfigImported = "Configuration imported";
inline constexpr std::string_view kJournalLogExported = "Log exported";
inline constexpr std::string_view kJournalLogEmptied = "Empty all log";
inline constexpr std::string_view kJournalClockSet = "Clock set";
inline constexpr std::string_view kJournalNetwork = "Network";
inline constexpr std::string_view kJournalFirmware = "Firmware";
inline constexpr std::string_view kJournalFaultSound = "Fault warning sound";
// The host's status is laid out for another configuration than the console holds.
inline constexpr std::string_view kJournalConfigDiffers = "Configuration differs";

// "host 01: zones 1, 2, 8; host 03: zone 4" for a mask of eight zones a
// host; "no zone" when no bit is set.
std::string ZoneMaskText(std::span<const uint8_t> host_masks);

// The details of the job of an operator's command: the audio command with
// its source and zones, a zone cell, the relay outputs, the clock, the
// network settings, the impedance level, the firmware update. Empty for any
// other job. `context` is what the window adds: the groups an audio command
// came from, the text of a zone cell, the faults present at ACK / RESET.
std::string JobJournalDetail(const Job& job, std::string_view context = {});

// The action a job of an operator's command is recorded under; empty for a
// job the journal does not record (reads, heartbeats, ...).
std::string_view JobJournalAction(const Job& job);

// The faults present at ACK / RESET or Silence, as many as the status bar
// counts: "host 02 zone 3 line B; host 01 AC power", "fault reported by the
// host" when the fault bit is the only sign, "no fault" when there is none.
std::string FaultJournalText(const std::vector<FaultKey>& active);

// The console's own network settings as the journal notes them when they
// are saved.
std::string NetworkSettingsDetail(const NetworkSettings& settings);

// The note of a queued job of an operator's command, or none.
std::optional<JournalNote> JobJournalNote(const Job& job, std::string_view context = {});

// The PC's local time `seconds` after 1970 as the journal keeps it:
// "yyyy-mm-dd,hh:mm:ss".
std::string JournalCalendar(std::int64_t seconds);

}  // namespace qavo
