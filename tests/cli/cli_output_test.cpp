/*
 * Checks the text the command line prints or saves: CSV quoting of single fields, the event log as
 * CSV and as a tab-separated table, and the status report as JSON and as a table. The status tests
 * build one ParamImage and one LiveStatus, turn them into a StatusReport with TakeStatusReport,
 * and compare each formatter's whole output against an exact string.
 */
#include "cli_output.h"

#include <gtest/gtest.h>

namespace qavo::cli {
namespace {

// A field is quoted only when it holds a comma, a double quote, CR or LF; inside quotes each
// double quote is doubled, and leading or trailing blanks and an empty text stay as they are.
TEST(CliCsv, FieldsAreQuotedAsRfc4180Says) {
    const struct {
        std::string text;
        std::string field;
    } cases[] = {
        {"Host 02 offline.", "Host 02 offline."},
        {"", ""},
        {" blanks kept ", " blanks kept "},
        {"Zone 01: A-Normal,B-Open.", "\"Zone 01: A-Normal,B-Open.\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r\n", "\"cr\r\n\""},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},  // UTF-8 goes through as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
    }
}

TEST(CliCsv, TheLogHasAHeaderAndOneRecordPerRowEndedByCrLf) {
    const LogRow rows[] = {
        {"1", "2024-03-05,10:11:12", "Host online", "Host 03 offline."},
        {"2", "2024-03-05,10:11:13", "Alarm info", "Host 01 contact 2 \"fire\", zone 4"},
    };
    // Every record ends in CRLF, and the calendar is quoted only because of the comma between date
    // and time.
    EXPECT_EQ(
        FormatLogCsv(rows),
        "ID,CALENDAR,LOG TYPE,DETAILED\r\n"
        "1,\"2024-03-05,10:11:12\",Host online,Host 03 offline.\r\n"
        "2,\"2024-03-05,10:11:13\",Alarm info,\"Host 01 contact 2 \"\"fire\"\", zone 4\"\r\n");
    // Tab-separated, a tab inside a text is made a blank.
    EXPECT_EQ(FormatLogTable(std::span(rows).first(1)),
              "ID\tCALENDAR\tLOG TYPE\tDETAILED\n"
              "1\t2024-03-05,10:11:12\tHost online\tHost 03 offline.\n");
    const LogRow tabbed[] = {{"7", "c", "t\tt", "a\nb"}};
    // The table uses LF endings and no quoting; the newline in "a\nb" also becomes a blank, which
    // keeps one line per row.
    EXPECT_EQ(FormatLogTable(tabbed), "ID\tCALENDAR\tLOG TYPE\tDETAILED\n7\tc\tt t\ta b\n");
}

// Two hosts and one touch console: the main host without a DC supply
// fitted and with its spare amplifier failed, host 2 offline with two
// line faults; the system in fault and emergency.
StatusReport SampleReport() {
    // The expected output lists two hosts and one console, matching these counts.
    ParamImage image;
    image.Set(fields::host_count, 2);
    image.Set(fields::paging_count, 1);
    // Value 2 for console index 0, which the expected output shows as type "touch paging".
    image.Set(fields::paging_type, 2, 0);
    LiveStatus live;
    live.system_flags = kFlagFault | kFlagEmergency;
    // All state bits except those two; the JSON gives this as state 237.
    live.host_state[0] = 0xFF & ~kHostSpareAmplifier & ~kHostDcPower;
    live.host_config[0] = 0x09;  // supervision valid, spare amplifier fitted
    live.host_state[1] = kHostAcPower | kHostDcPower | kHostMainAmplifier;
    live.host_config[1] = 0x20;    // DC supply fitted
    live.zone_lines[1][0] = 0x01;  // zone 1: A short
    live.zone_lines[1][1] = 0x80;  // zone 4: B open
    live.paging_state[0] = kPagingOnline | kPagingNoFault;
    return TakeStatusReport(image, live);
}

TEST(CliStatus, TheJsonDocumentHasItsDocumentedShape) {
    EXPECT_EQ(FormatStatusJson(SampleReport()),
              R"({
  "system": {"flags": 3, "fault": true, "emergency": true, "fault_acknowledged": false},
  "hosts": [
    {"number": 1, "online": true, "fault": false, "state": 237, "config": 9, "ac_power": "normal", "dc_power": "none", "main_amplifier": "normal", "spare_amplifier": "fault", "emergency_mic": "normal", "sd_card": "normal", "line_faults": []},
    {"number": 2, "online": false, "fault": true, "state": 11, "config": 32, "ac_power": "normal", "dc_power": "normal", "main_amplifier": "normal", "spare_amplifier": "none", "emergency_mic": null, "sd_card": null, "line_faults": [{"zone": 1, "line": "A", "state": "short"}, {"zone": 4, "line": "B", "state": "open"}]}
  ],
  "paging_consoles": [
    {"number": 1, "online": true, "fault": false, "state": 9, "type": "touch paging"}
  ]
}
)");
    // No hosts and no consoles: empty arrays, the document stays whole.
    StatusReport empty;
    // A default StatusReport still prints every key, with flags 0 and empty arrays.
    EXPECT_EQ(FormatStatusJson(empty),
              "{\n  \"system\": {\"flags\": 0, \"fault\": false, \"emergency\": false, "
              "\"fault_acknowledged\": false},\n  \"hosts\": [],\n  \"paging_consoles\": []\n}\n");
}

TEST(CliStatus, TheTableHasALinePerHostAndPerConsole) {
    // Columns have fixed widths. An offline host shows "-" for PTT and SD card where the JSON has
    // null, and each line fault reads as zone number plus line letter.
    EXPECT_EQ(FormatStatusTable(SampleReport()),
              "system: fault emergency\n"
              "HOST  ONLINE   FAULT  AC      DC      MAIN AMP  SPARE AMP  PTT     SD CARD  "
              "LINE FAULTS\n"
              "01    online   ok     normal  none    normal    fault      normal  normal   none\n"
              "02    offline  fault  normal  normal  normal    none       -       -        "
              "1A short, 4B open\n"
              "PAGING  ONLINE   FAULT  TYPE\n"
              "01      online   ok     touch paging\n");
}

}  // namespace
}  // namespace qavo::cli
