/*
 * Loads and saves the console's network parameters, the `user_admin` lock flag and the auto timing
 * row through the table_access helpers. Each failure is reported by showing a message box through
 * the Prompter instead of returning the reason. Loads read only a table's first row, and missing
 * values fall back to defaults. Loading the lock flag and the timing also writes a default row
 * into a table that has none. The network and timing saves replace the whole table with one row,
 * and addresses are held as host-order integers and written back in dotted form.
 */
#include "persistence/settings_store.h"

#include <vector>

#include "link/address_parse.h"
#include "persistence/table_access.h"

namespace qavo {
namespace {

constexpr const char* kUserError = "Error loading user information!";
constexpr const char* kAutoTimingError = "Error loading auto timing!";
constexpr const char* kExchangeError = "Error with database exchange data.";

constexpr const char* kDefaultPort = "16888";
constexpr uint32_t kFallbackMask = 0xFFFF0000;     // 255.255.0.0
constexpr uint32_t kFallbackGateway = 0xC0A80101;  // 192.168.1.1

// The account and clock rows that an empty table gets.
constexpr const char* kDefaultUser = "admin";
// Written as the clear code of the row added to an empty `user_admin`.
constexpr const char* kDefaultCode = "qvl704219";
constexpr const char* kTrue = "TRUE";
constexpr const char* kFalse = "FALSE";
// Month 18 never comes: the stored moment can never fire.
constexpr const char* kNeverDate = "2018/18/18 ";

// What follows from a host address that could not be read.
constexpr const char* kNoHostText =
    "The console sends nothing to the host until its address is set in the network parameters.";

// The box is only shown; whatever the operator answers is ignored.
void Show(Prompter& prompter, const std::string& text) {
    prompter.Ask(BoxRequest{text});
}

uint32_t AddressOr(std::string_view text, uint32_t fallback) {
    uint32_t address = ParseIPv4(text, ByteOrder::kHost);
    return address != 0 ? address : fallback;
}

}  // namespace

std::string FormatIPv4(uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

// Works like atoi but keeps only the low byte: "  300" gives 300 mod 256 = 44, and "-1" gives 255.
uint8_t LeadingNumberByte(std::string_view text) {
    size_t i = 0;
    // Skips a space and the control characters '\t' through '\r', as isspace does in the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only the low byte is kept, so the number is taken modulo 256 as it is read.
    uint8_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = static_cast<uint8_t>(value * 10 + (text[i] - '0'));
    }
    return negative ? static_cast<uint8_t>(-value) : value;
}

NetworkLoad LoadNetworkSettings(ConsoleDatabase& db, Prompter& prompter,
                                NetworkSettings& settings) {
    // Cleared first, so every return below leaves defaults in whatever was not read.
    settings = NetworkSettings{};
    FirstRow row;
    if (db.IsOpen()) {
        row = ReadFirstRow(db, Table::kNetwork,
                           {"pc_udp_port", "qavo_host_udp_port", "qavo_host_ip", "qavo_host_sub",
                            "qavo_host_gate", "qavo_host_sel_ip"});
    } else {
        // A closed database gives no row; its own error text is used for the message.
        row.error = db.LastError();
    }
    // When the table cannot be read, the host address is marked unknown and the caller gets
    // host_known false.
    if (row.status == DbStatus::kOpenFailed) {
        settings.qavo_host_ip = kNoHostAddress;
        Show(prompter, "The network settings could not be read from the database " + db.path() +
                           " (" + row.error + "). " + kNoHostText);
        return {false};
    }
    // A new database: the factory settings, as the host leaves the factory.
    if (!row.has_row) return {};

    // Read in this order; after an error the rest keep their defaults, but
    // the host's address is never taken from them.
    NetworkLoad load;
    const std::vector<std::string>& v = row.values;
    // An empty port text falls back to kDefaultPort; a missing column leaves the default from the
    // reset above.
    if (v.size() > 0) settings.pc_udp_port = v[0].empty() ? kDefaultPort : v[0];
    if (v.size() > 1) settings.qavo_host_udp_port = v[1].empty() ? kDefaultPort : v[1];
    if (v.size() > 2) {
        // An unreadable host address is never replaced by a fallback; the host stays unknown until
        // it is set.
        settings.qavo_host_ip = ParseIPv4(v[2], ByteOrder::kHost);
        if (settings.qavo_host_ip == kNoHostAddress) {
            load.host_known = false;
            Show(prompter, "The host address stored in the database " + db.path() + " (\"" + v[2] +
                               "\") is not an IPv4 address. " + kNoHostText);
        }
    } else {
        // Fewer than three values means the read stopped before the host column, so the host is
        // unknown.
        settings.qavo_host_ip = kNoHostAddress;
        load.host_known = false;
    }
    if (v.size() > 3) settings.qavo_host_sub = AddressOr(v[3], kFallbackMask);
    if (v.size() > 4) settings.qavo_host_gate = AddressOr(v[4], kFallbackGateway);
    if (v.size() > 5) settings.qavo_host_sel_ip = LeadingNumberByte(v[5]);
    // A partial read warns once; kNoHostText is added only when the host column was never reached.
    if (row.status == DbStatus::kError) {
        Show(prompter, std::string(kDatabaseErrorText) + "\n\nThe database " + db.path() + ": " +
                           row.error + "." +
                           (v.size() > 2 ? std::string() : std::string("\n") + kNoHostText));
    }
    return load;
}

bool SaveNetworkSettings(ConsoleDatabase& db, Prompter& prompter, const NetworkSettings& settings) {
    // A single row, in the column order LoadNetworkSettings reads.
    const std::vector<std::string> row[] = {{
        settings.pc_udp_port,
        settings.qavo_host_udp_port,
        FormatIPv4(settings.qavo_host_ip),
        FormatIPv4(settings.qavo_host_sub),
        FormatIPv4(settings.qavo_host_gate),
        std::to_string(settings.qavo_host_sel_ip),
    }};
    if (ReplaceAll(db, Table::kNetwork, row) == DbStatus::kOk) return true;
    Show(prompter, kDatabaseErrorText);
    return false;
}

void LoadOperatorAndTiming(ConsoleDatabase& db, Prompter& prompter, bool& lock,
                           AutoTiming& timing) {
    if (db.IsOpen()) {
        FirstRow account = ReadFirstRow(db, Table::kUserAdmin, {"lock"});
        // A table that cannot be opened is silent and also skips the timing load.
        if (account.status == DbStatus::kOpenFailed) return;
        if (account.status == DbStatus::kError) return Show(prompter, kUserError);
        if (!account.has_row) {
            // An empty table gets the default account row with the lock set, and `lock` follows
            // that row.
            if (AppendRow(db, Table::kUserAdmin, {kDefaultUser, kDefaultCode, kTrue}) !=
                DbStatus::kOk) {
                return Show(prompter, kUserError);
            }
            lock = StoredTrue(kTrue);
        } else {
            lock = StoredTrue(account.values[0]);
        }
    }

    // Read even when the database is closed; only a failing read shows the timing error.
    FirstRow schedule = ReadFirstRow(db, Table::kAutoTiming, {"a_timing", "auto"});
    if (schedule.status == DbStatus::kOpenFailed) return;
    if (schedule.status == DbStatus::kError) return Show(prompter, kAutoTimingError);
    if (schedule.has_row) {
        timing.a_timing = schedule.values[0];
        timing.auto_enabled = StoredTrue(schedule.values[1]);
        return;
    }
    // The never-firing date is prefixed to the caller's current a_timing; `timing` itself is left
    // unchanged.
    std::string never = kNeverDate + timing.a_timing;
    if (AppendRow(db, Table::kAutoTiming, {never, kTrue}) != DbStatus::kOk) {
        Show(prompter, kAutoTimingError);
    }
}

bool SaveAutoTiming(ConsoleDatabase& db, Prompter& prompter, const AutoTiming& timing) {
    // A closed database fails quietly, with no box.
    if (!db.IsOpen()) return false;
    const std::vector<std::vector<std::string>> rows = {
        {timing.a_timing, timing.auto_enabled ? kTrue : kFalse}};
    const DbStatus status = ReplaceAll(db, Table::kAutoTiming, rows);
    // Only kError shows a box; any other failure returns false silently.
    if (status == DbStatus::kError) Show(prompter, kExchangeError);
    return status == DbStatus::kOk;
}

}  // namespace qavo
