#pragma once

#include <optional>

namespace qavo {

// What an operator account may do. Level 1 watches, level 2 operates the
// system (messages, acknowledge, reset), level 3 configures it (the
// configuration, the accounts, the maintenance), level 4 also loads firmware.
// The numbers are stored in the `operators` table and never change.
enum class AccessLevel : int { kNobody = 1, kOperator = 2, kEngineer = 3, kFirmware = 4 };

// Level 3 and above configure the system; at least one such account must
// always remain.
inline constexpr bool Configures(AccessLevel level) {
    return static_cast<int>(level) >= static_cast<int>(AccessLevel::kEngineer);
}

// The level stored as `value`; nothing for a number that is no level.
inline constexpr std::optional<AccessLevel> AccessLevelFromNumber(long long value) {
    if (value < static_cast<int>(AccessLevel::kNobody) ||
        value > static_cast<int>(AccessLevel::kFirmware)) {
        return std::nullopt;
    }
    return static_cast<AccessLevel>(value);
}

}  // namespace qavo
