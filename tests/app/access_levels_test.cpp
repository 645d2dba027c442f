// Who may give which command: the level table as the console enforces it.
#include "app/access_levels.h"

#include <gtest/gtest.h>

#include <set>

namespace qavo {
namespace {

// Each level the table is checked against; the check below compares their int values, so the enum
// values must rise from kNobody to kFirmware.
constexpr AccessLevel kLevels[] = {AccessLevel::kNobody, AccessLevel::kOperator,
                                   AccessLevel::kEngineer, AccessLevel::kFirmware};

// Each row gives a command and the lowest level that may give it; for example kNetwork needs
// kEngineer, so kOperator is refused while kEngineer and kFirmware may give it.
TEST(AccessLevels, EachCommandNeedsItsLevelAndEveryLevelAbove) {
    struct Row {
        Command command;
        AccessLevel needs;
    };
    const Row table[] = {
        // An operator runs the system day to day.
        {Command::kAudio, AccessLevel::kOperator},
        {Command::kZones, AccessLevel::kOperator},
        {Command::kRelays, AccessLevel::kOperator},
        {Command::kAckReset, AccessLevel::kOperator},
        {Command::kSilence, AccessLevel::kOperator},
        {Command::kReflash, AccessLevel::kOperator},
        {Command::kLogExport, AccessLevel::kOperator},
        {Command::kSaveConfig, AccessLevel::kOperator},
        {Command::kNote, AccessLevel::kOperator},
        {Command::kClose, AccessLevel::kOperator},
        // An engineer changes how the system and the console work.
        {Command::kEditors, AccessLevel::kEngineer},
        {Command::kImport, AccessLevel::kEngineer},
        {Command::kEmptyLog, AccessLevel::kEngineer},
        {Command::kClock, AccessLevel::kEngineer},
        {Command::kSensitivity, AccessLevel::kEngineer},
        {Command::kNetwork, AccessLevel::kEngineer},
        {Command::kAccounts, AccessLevel::kEngineer},
        {Command::kFaultSound, AccessLevel::kEngineer},
        {Command::kWatchSetting, AccessLevel::kEngineer},
        // Firmware apart from daily operation.
        {Command::kFirmware, AccessLevel::kFirmware},
    };
    // Commands from the table are gathered here, so the last check can compare them with
    // kAllCommands; as a set, a duplicate row is not caught by that check.
    std::set<Command> seen;
    for (const Row& row : table) {
        // Any failure inside the loop carries the command's name.
        SCOPED_TRACE(std::string(CommandName(row.command)));
        seen.insert(row.command);
        EXPECT_EQ(RequiredLevel(row.command), row.needs);
        for (AccessLevel level : kLevels) {
            // A level may give the command exactly when its value is at least the value the
            // command needs.
            EXPECT_EQ(MayGive(level, row.command),
                      static_cast<int>(level) >= static_cast<int>(row.needs))
                << LevelText(level);
        }
        // Nobody logged in changes nothing.
        EXPECT_FALSE(MayGive(AccessLevel::kNobody, row.command));
    }
    // The table covers every command there is.
    EXPECT_EQ(seen, std::set<Command>(std::begin(kAllCommands), std::end(kAllCommands)));
}

// A refusal is the command's name, "needs", the text of the required level with its article, and
// "login."; the level numbers shown run from 1 for nobody up to 4 for firmware.
TEST(AccessLevels, ARefusalSaysWhichLevelTheCommandNeeds) {
    EXPECT_EQ(RefusalText(Command::kFirmware), "Firmware needs a firmware (level 4) login.");
    EXPECT_EQ(RefusalText(Command::kNetwork),
              "Changing the network parameters needs an engineer (level 3) login.");
    EXPECT_EQ(RefusalText(Command::kAckReset), "ACK / RESET needs an operator (level 2) login.");
    EXPECT_EQ(LevelText(AccessLevel::kNobody), "nobody logged in (level 1)");
}

}  // namespace
}  // namespace qavo
