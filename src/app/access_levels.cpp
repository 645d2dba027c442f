/*
 * Maps each console command to the least access level that may give it, then compares an
 * operator's level with that level by numeric value. The same mapping drives the refusal text,
 * which joins the command's name, an article and the level's text.
 */
#include "app/access_levels.h"

namespace qavo {

// The switch names every enumerator, so the fallback after it is reached only for a value outside
// the enum.
AccessLevel RequiredLevel(Command command) {
    switch (command) {
        case Command::kAudio:
        case Command::kZones:
        case Command::kRelays:
        case Command::kAckReset:
        case Command::kSilence:
        case Command::kReflash:
        case Command::kLogExport:
        case Command::kSaveConfig:
        case Command::kNote:
        case Command::kClose:
            return AccessLevel::kOperator;
        case Command::kEditors:
        case Command::kImport:
        case Command::kEmptyLog:
        case Command::kClock:
        case Command::kSensitivity:
        case Command::kNetwork:
        case Command::kAccounts:
        case Command::kFaultSound:
        case Command::kWatchSetting:
            return AccessLevel::kEngineer;
        case Command::kFirmware:
            return AccessLevel::kFirmware;
    }
    // An unknown value is refused to everyone below the top level.
    return AccessLevel::kFirmware;
}

// The comparison uses the enum's numeric values, so a level with a higher value passes every
// command that a lower level passes.
bool MayGive(AccessLevel level, Command command) {
    return static_cast<int>(level) >= static_cast<int>(RequiredLevel(command));
}

std::string LevelText(AccessLevel level) {
    switch (level) {
        case AccessLevel::kNobody:
            return "nobody logged in (level 1)";
        case AccessLevel::kOperator:
            return "operator (level 2)";
        case AccessLevel::kEngineer:
            return "engineer (level 3)";
        case AccessLevel::kFirmware:
            return "firmware (level 4)";
    }
    // A value outside the four named levels is shown by its number, as in "level 7".
    return "level " + std::to_string(static_cast<int>(level));
}

std::string_view CommandName(Command command) {
    switch (command) {
        case Command::kAudio:
            return "Starting or stopping audio";
        case Command::kZones:
            return "Choosing zones";
        case Command::kRelays:
            return "Switching relays";
        case Command::kAckReset:
            return "ACK / RESET";
        case Command::kSilence:
            return "Silence";
        case Command::kReflash:
            return "Reflash";
        case Command::kLogExport:
            return "Saving the log";
        case Command::kSaveConfig:
            return "Saving the configuration";
        case Command::kNote:
            return "A note";
        case Command::kClose:
            return "Closing the console";
        case Command::kEditors:
            return "Changing the configuration";
        case Command::kImport:
            return "Importing a configuration";
        case Command::kEmptyLog:
            return "Empty all log";
        case Command::kClock:
            return "Setting the host's clock";
        case Command::kSensitivity:
            return "The sensitivity adjustment";
        case Command::kNetwork:
            return "Changing the network parameters";
        case Command::kAccounts:
            return "Changing the operators";
        case Command::kFaultSound:
            return "Switching the fault warning sound";
        case Command::kWatchSetting:
            return "Changing how the console watches";
        case Command::kFirmware:
            return "Firmware";
    }
    // Reached only for a value outside the enum.
    return "This command";
}

// Traced for kClock: the needed level is engineer, so the text is "Setting the host's clock needs
// an engineer (level 3) login."
std::string RefusalText(Command command) {
    const AccessLevel needed = RequiredLevel(command);
    const std::string level = LevelText(needed);
    // "an operator (level 2)", "an engineer (level 3)", "a firmware (level 4)"
    const char* article =
        (needed == AccessLevel::kOperator || needed == AccessLevel::kEngineer) ? "an " : "a ";
    return std::string(CommandName(command)) + " needs " + article + level + " login.";
}

}  // namespace qavo
