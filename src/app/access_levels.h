#pragma once

#include <string>
#include <string_view>

#include "persistence/access_level.h"

namespace qavo {

// What an operator may ask of the console, grouped by the level it needs.
// Level 1 (nobody logged in) sees every indication and changes nothing.
enum class Command {
    // Level 2, an operator: daily operation.
    kAudio,       // QAVO and ALERT messages, line audio, OFF, ALL ZONES
    kZones,       // a zone cell's choice
    kRelays,      // the relays of a host
    kAckReset,    // ACK / RESET
    kSilence,     // the PC's fault warning silenced
    kReflash,     // the status or the host log read again
    kLogExport,   // the log, the history or the journal saved as a workbook
    kSaveConfig,  // the configuration saved to a file
    kNote,        // a note to an event or a journal row
    kClose,       // the console closed
    // Level 3, an engineer: the system's configuration.
    kEditors,       // the configuration editors and their "Application"
    kImport,        // a configuration file imported
    kEmptyLog,      // "Empty all log"
    kClock,         // the host's clock and its automatic setting
    kSensitivity,   // the line supervision's sensitivity
    kNetwork,       // the network parameters
    kAccounts,      // the operators and their levels
    kFaultSound,    // the PC's fault warning sound switched on or off
    kWatchSetting,  // watching while nobody is logged in, the idle timeout
    // Level 4: the firmware of the host and its devices.
    kFirmware,
};

// Every command, in the order above (for tables and tests).
inline constexpr Command kAllCommands[] = {
    Command::kAudio,    Command::kZones,      Command::kRelays,       Command::kAckReset,
    Command::kSilence,  Command::kReflash,    Command::kLogExport,    Command::kSaveConfig,
    Command::kNote,     Command::kClose,      Command::kEditors,      Command::kImport,
    Command::kEmptyLog, Command::kClock,      Command::kSensitivity,  Command::kNetwork,
    Command::kAccounts, Command::kFaultSound, Command::kWatchSetting, Command::kFirmware,
};

// The level a command needs; a level includes the ones below it.
AccessLevel RequiredLevel(Command command);
// Whether an operator at `level` may give `command`.
bool MayGive(AccessLevel level, Command command);

// "operator (level 2)", "engineer (level 3)", "firmware (level 4)", and
// "nobody logged in (level 1)".
std::string LevelText(AccessLevel level);
// What a refused command says: "Firmware needs a firmware (level 4) login."
std::string RefusalText(Command command);
// The name of a command as the refusal says it ("Firmware").
std::string_view CommandName(Command command);

}  // namespace qavo
