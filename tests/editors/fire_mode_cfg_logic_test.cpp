/*
 * Tests FireModeLogic against a SystemModel whose image and live message counts the fixture fills
 * before Open builds the logic. Each test opens a fresh logic and drives it through cursor moves,
 * list choices, checkbox clicks and edit commits. It then reads the result through View() for what
 * the controls show and through Get() for what the logic stores. Field arguments after the value
 * give the host first, then the contact, then, for contact_zones, the host whose zones are meant.
 * CancelQuestion compares the logic with the model, so a correction made while opening asks until
 * WriteBack.
 */
#include "editors/fire_mode_cfg_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "model/system_model.h"
#include "platform/text_format.h"

namespace qavo {
namespace {

using ::testing::ElementsAre;

// Bits 4 and 5 of fire_flags; opening corrects a block that lacks them (see the cancel cases), so
// SetMode keeps them set in every block it writes.
constexpr uint32_t kBits45 = 0x30;

class FireModeLogicTest : public ::testing::Test {
  protected:
    // Four QAVO and three alert messages exist live, and five hosts are in use. Every other value
    // lies inside its range (delay 0~300, play time 5~300, count 1~100), so opening corrects
    // nothing and CancelQuestion starts silent.
    FireModeLogicTest() {
        model.live.qavo_message_count = 4;
        model.live.alert_message_count = 3;
        model.image.Set(fields::host_count, 5);
        // A block the opening does not need to correct.
        model.image.Set(fields::fire_flags, kBits45);
        model.image.Set(fields::qavo_play_time, 10);
        model.image.Set(fields::alert_play_time, 20);
        model.image.Set(fields::qavo_play_count, 2);
        model.image.Set(fields::alert_play_count, 3);
        model.image.Set(fields::alarm_delay, 30);
    }
    // Bits 2-3 hold the alarm mode and bits 0-1 the play mode: SetMode(2, 2) stores 0x30 | 0x08 |
    // 2 = 0x3A.
    void SetMode(uint32_t mode, uint32_t play = 0) {
        model.image.Set(fields::fire_flags, kBits45 | (mode << 2) | play);
    }
    // Opening may rewrite values in the model, the live message counts included, before the logic
    // copies them.
    FireModeLogic Open() { return FireModeLogic(model); }
    SystemModel model;
};

// Stored message numbers count from 1 while list indexes count from 0, so stored 3 selects index 2
// and stored 2 selects index 1. Bit 0 of contact_msg_kind and of contact_release belongs to
// contact 1 of host 1.
TEST_F(FireModeLogicTest, OpensOnHostOneContactOneWithTheModesEntries) {
    model.image.Set(fields::contact_qavo_msg, 3, 0, 0);
    model.image.Set(fields::contact_alert_msg, 2, 0, 0);
    model.image.Set(fields::contact_release, 0x01, 0);
    model.image.Set(fields::contact_msg_kind, 0x01, 0);
    FireModeLogic logic = Open();
    const FireModeView v = logic.View();
    EXPECT_EQ(v.contact_label, "Contact 01");
    EXPECT_EQ(v.host_label, "Host 01");
    EXPECT_THAT(v.alarm_mode.entries, ElementsAre("All zone", "Specify zone", "Neighboring  mode"));
    EXPECT_EQ(v.alarm_mode.selected, 0);
    EXPECT_THAT(v.play_mode.entries, ElementsAre("All repeat", "One repeat"));
    EXPECT_EQ(v.play_mode_icons.size(), 2u);
    EXPECT_THAT(v.contact_qavo_msg.entries, ElementsAre("1", "2", "3", "4"));
    EXPECT_THAT(v.contact_alert_msg.entries, ElementsAre("1", "2", "3"));
    EXPECT_EQ(v.contact_qavo_msg.selected, 2);
    EXPECT_EQ(v.contact_alert_msg.selected, 1);
    EXPECT_FALSE(v.contact_qavo_checked);  // bit 0 of the kinds: alert
    EXPECT_TRUE(v.contact_alert_checked);
    EXPECT_TRUE(v.release_checked);
    EXPECT_TRUE(v.release_enabled);
    EXPECT_EQ(v.delay_text, "30");
    EXPECT_EQ(v.qavo_time_text, "10");
    EXPECT_EQ(v.alert_count_text, "3");
    EXPECT_FALSE(v.time_enabled);
    EXPECT_FALSE(v.count_enabled);
    EXPECT_FALSE(v.span_enabled);
    EXPECT_FALSE(v.global_qavo_msg.enabled);
    EXPECT_TRUE(v.select_all_checked);  // relays default to 0xFF
    EXPECT_FALSE(logic.CancelQuestion(model).has_value());
}

// Switching away from "All zone" while contact 8 is shown.
TEST_F(FireModeLogicTest, ModeSwitchFromAllZoneWithContactEightShown) {
    struct Case {
        int chosen;
        unsigned contact_after;  // the cursor after the switch
        unsigned wrap_to;        // after "v" from the switch's cursor
        bool zones;
        bool span;
        bool release;
        bool contact_boxes;
        const char* first_play_entry;
        uint32_t stored_play_mode;
    };
    // Modes 0 and 1 keep contact 8 (index 7) and still hold eight contacts, so one more
    // ContactDown wraps to 0. Neighbouring mode pulls the cursor to index 5, its last contact, and
    // wraps from there. It also clears the release, swaps the contact boxes for the global ones,
    // offers the time and count play list, and stores play mode 2.
    const Case cases[] = {
        {0, 7, 0, false, false, true, true, "All repeat", 0},
        {1, 7, 0, true, false, true, true, "All repeat", 0},
        {2, 5, 0, false, true, false, false, "Specify the time to play", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Every contact's release bit is set on each pass, so only the mode switch can clear it.
        model.image.Set(fields::contact_release, 0xFF, 0);
        FireModeLogic logic = Open();
        // Seven steps down from contact 1 reach contact 8, the last of eight.
        for (int i = 0; i < 7; ++i)
            logic.ContactDown();
        ASSERT_EQ(logic.View().contact_label, "Contact 08");
        logic.ChooseAlarmMode(c.chosen);
        FireModeView v = logic.View();
        EXPECT_EQ(logic.mode(), static_cast<unsigned>(c.chosen));
        EXPECT_EQ(logic.current_contact(), c.contact_after);
        EXPECT_EQ(v.contact_label, Format("Contact %.2d", c.contact_after + 1));
        EXPECT_EQ(v.alarm_mode.selected, c.chosen);
        EXPECT_EQ(v.zones_enabled, c.zones);
        EXPECT_EQ(v.span_enabled, c.span);
        EXPECT_EQ(v.release_enabled, c.release);
        EXPECT_EQ(v.release_checked, c.release);  // cleared in neighbouring mode
        EXPECT_EQ(v.contact_checks_enabled, c.contact_boxes);
        EXPECT_EQ(v.global_checks_enabled, !c.contact_boxes);
        EXPECT_EQ(v.play_mode.entries.at(0), c.first_play_entry);
        EXPECT_EQ(logic.Get(fields::fire_flags) & 3, c.stored_play_mode);
        EXPECT_EQ(logic.Get(fields::fire_flags) & kBits45, kBits45);
        // A zone request exists only in mode 1, the only mode with the zone list enabled.
        EXPECT_EQ(logic.ZoneRequest().has_value(), c.zones);
        logic.ContactDown();
        EXPECT_EQ(logic.current_contact(), c.wrap_to);
        // ContactUp from index 0 wraps back to the last contact of the current mode.
        logic.ContactUp();
        EXPECT_EQ(logic.current_contact(), c.contact_after);
    }
}

// In modes 0, 1 and 3 the list index is stored as it stands. In neighbouring mode index 0 stores
// 2, which enables the time edits, and index 1 stores 3, which enables the count edits. Only mode
// 2 checks the global message boxes and enables the global QAVO list.
TEST_F(FireModeLogicTest, PlayModeValuesPerMode) {
    struct Case {
        uint32_t mode;
        int index;
        uint32_t stored;
        bool time;
        bool count;
        bool global_checked;
    };
    const Case cases[] = {
        {0, 1, 1, false, false, false}, {0, 0, 0, false, false, false},
        {1, 1, 1, false, false, false}, {2, 0, 2, true, false, true},
        {2, 1, 3, false, true, true},   {3, 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.index);
        // Start from the other entry so that the choice changes something.
        SetMode(c.mode, c.mode == 2 ? 3 - c.index : 1 - c.index);
        FireModeLogic logic = Open();
        logic.ChoosePlayMode(c.index);
        // Choosing the entry already selected must leave the stored value as it is.
        logic.ChoosePlayMode(c.index);  // again when the list closes
        const FireModeView v = logic.View();
        EXPECT_EQ(logic.Get(fields::fire_flags) & 3, c.stored);
        EXPECT_EQ(v.play_mode.selected, c.index);
        EXPECT_EQ(v.time_enabled, c.time);
        EXPECT_EQ(v.count_enabled, c.count);
        EXPECT_EQ(v.global_qavo_checked, c.global_checked);
        EXPECT_EQ(v.global_alert_checked, c.global_checked);
        EXPECT_EQ(v.global_qavo_msg.enabled, c.mode == 2);
    }
}

// Leaving neighbouring mode maps its play modes back onto the repeat list: stored 3 becomes 0,
// index 0 is selected and the count edits grey out.
TEST_F(FireModeLogicTest, NeighbouringModeOffersTimeAndCountAndBackToAllZoneStoresZero) {
    FireModeLogic logic = Open();
    logic.ChooseAlarmMode(2);
    EXPECT_THAT(logic.View().play_mode.entries,
                ElementsAre("Specify the time to play", "Speicfies the number of times to play"));
    logic.ChoosePlayMode(1);
    EXPECT_EQ(logic.Get(fields::fire_flags) & 3, 3u);
    logic.ChooseAlarmMode(0);
    EXPECT_EQ(logic.Get(fields::fire_flags) & 3, 0u);
    EXPECT_EQ(logic.View().play_mode.selected, 0);
    EXPECT_THAT(logic.View().play_mode.entries, ElementsAre("All repeat", "One repeat"));
    EXPECT_FALSE(logic.View().count_enabled);
}

// A value outside its range is refused with an error box that names the range, and the focus
// returns to that edit. Too high a value becomes the upper bound and too low a value the lower
// one, in both the text and the stored field. A typed negative in the delay or time edits becomes
// the upper bound, as -1 and -3 show. The count edits share the captions of the time edits.
TEST_F(FireModeLogicTest, RefusedEditsShowTheMessageAndTheCorrectedValue) {
    const std::string delay = "Your input is wrong, please enter a 0~300 between the integer.";
    const std::string span = "Your input is wrong, please enter a 0~4 between the integer.";
    const std::string time = "Your input is wrong, please enter a 5~300 between the integer.";
    const std::string count = "Your input is wrong, please enter a 1~100 between the integer.";
    struct Case {
        FireEdit edit;
        std::string typed;
        std::string text;
        std::string caption;
        std::string shown;
        std::function<uint32_t(const FireModeLogic&)> field;
        uint32_t stored;
    };
    auto get = [](Field f) { return [f](const FireModeLogic& l) { return l.Get(f); }; };
    // kPlus edits the high nibble of neighbour_span and kMinus the low one, so 0x23 holds 2 and 3.
    auto high = [](const FireModeLogic& l) { return l.Get(fields::neighbour_span) >> 4; };
    auto low = [](const FireModeLogic& l) { return l.Get(fields::neighbour_span) & 0x0F; };
    const Case cases[] = {
        {FireEdit::kDelay, "500", delay, "Setting up time of fire alarm", "300",
         get(fields::alarm_delay), 300},
        {FireEdit::kDelay, "-1", delay, "Setting up time of fire alarm", "300",
         get(fields::alarm_delay), 300},
        {FireEdit::kPlus, "7", span, kAppTitle, "4", high, 4},
        {FireEdit::kMinus, "9", span, kAppTitle, "4", low, 4},
        {FireEdit::kQavoTime, "4", time, "QAVO message playing time", "5",
         get(fields::qavo_play_time), 5},
        {FireEdit::kQavoTime, "301", time, "QAVO message playing time", "300",
         get(fields::qavo_play_time), 300},
        {FireEdit::kAlertTime, "0", time, "Alert message playing time", "5",
         get(fields::alert_play_time), 5},
        {FireEdit::kAlertTime, "-3", time, "Alert message playing time", "300",
         get(fields::alert_play_time), 300},
        {FireEdit::kQavoCount, "0", count, "QAVO message playing time", "1",
         get(fields::qavo_play_count), 1},
        {FireEdit::kQavoCount, "101", count, "QAVO message playing time", "100",
         get(fields::qavo_play_count), 100},
        {FireEdit::kAlertCount, "200", count, "Alert message playing time", "100",
         get(fields::alert_play_count), 100},
    };
    // Picks the view text that belongs to the edit under test.
    auto shown = [](const FireModeView& v, FireEdit e) {
        switch (e) {
            case FireEdit::kDelay:
                return v.delay_text;
            case FireEdit::kPlus:
                return v.plus_text;
            case FireEdit::kMinus:
                return v.minus_text;
            case FireEdit::kQavoTime:
                return v.qavo_time_text;
            case FireEdit::kAlertTime:
                return v.alert_time_text;
            case FireEdit::kQavoCount:
                return v.qavo_count_text;
            case FireEdit::kAlertCount:
                return v.alert_count_text;
        }
        // Reached only for a value outside the listed enumerators.
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Neighbouring mode with play mode 2 enables both span and time edits; the span is reset
        // to 0x23 before each case.
        SetMode(2, 2);
        model.image.Set(fields::neighbour_span, 0x23);
        FireModeLogic logic = Open();
        const auto refusal = logic.LeaveEdit(c.edit, c.typed);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->box.text, c.text);
        EXPECT_EQ(refusal->box.caption, c.caption);
        EXPECT_EQ(refusal->box.icon, BoxIcon::kError);
        EXPECT_EQ(refusal->focus, c.edit);
        EXPECT_EQ(shown(logic.View(), c.edit), c.shown);
        EXPECT_EQ(c.field(logic), c.stored);
    }
}

// Typing 7 into kPlus is refused and clamps only the high nibble (0x23 to 0x43). Typing 1 into
// kMinus is accepted and replaces only the low nibble (0x43 to 0x41).
TEST_F(FireModeLogicTest, SpanEditsKeepTheOtherHalf) {
    model.image.Set(fields::neighbour_span, 0x23);
    FireModeLogic logic = Open();
    ASSERT_TRUE(logic.LeaveEdit(FireEdit::kPlus, "7").has_value());
    EXPECT_EQ(logic.Get(fields::neighbour_span), 0x43u);
    EXPECT_FALSE(logic.LeaveEdit(FireEdit::kMinus, "1").has_value());
    EXPECT_EQ(logic.Get(fields::neighbour_span), 0x41u);
}

TEST_F(FireModeLogicTest, SpinsStopAtTheEndsOfTheirRanges) {
    // Opened with delay 30, play times 10 and 20, counts 2 and 3, span 0x43.
    model.image.Set(fields::neighbour_span, 0x43);
    // Each case steps further than the range allows. Delay 30 stops at 300 going up and at 0 going
    // down, QAVO time 10 stops at 5, and the counts stop at 1 and 100. The span's high nibble 4
    // cannot rise, while its low nibble 3 rises once to 4 or drops once to 2.
    struct Case {
        FireEdit edit;
        int step;
        int times;
        Field field;
        uint32_t stored;
    } cases[] = {
        {FireEdit::kDelay, +1, 300, fields::alarm_delay, 300},
        {FireEdit::kDelay, -1, 40, fields::alarm_delay, 0},
        {FireEdit::kQavoTime, -1, 10, fields::qavo_play_time, 5},
        {FireEdit::kAlertTime, +1, 400, fields::alert_play_time, 300},
        {FireEdit::kQavoCount, -1, 5, fields::qavo_play_count, 1},
        {FireEdit::kAlertCount, +1, 200, fields::alert_play_count, 100},
        {FireEdit::kPlus, +1, 3, fields::neighbour_span, 0x43},
        {FireEdit::kMinus, +1, 3, fields::neighbour_span, 0x44},
        {FireEdit::kMinus, -1, 1, fields::neighbour_span, 0x42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edit));
        FireModeLogic logic = Open();
        for (int i = 0; i < c.times; ++i)
            logic.StepEdit(c.edit, c.step);
        EXPECT_EQ(logic.Get(c.field), c.stored);
    }
    // A single step inside the range shows at once in the edit text.
    FireModeLogic logic = Open();
    logic.StepEdit(FireEdit::kDelay, +1);
    EXPECT_EQ(logic.View().delay_text, "31");
}

// The bounds themselves are accepted as typed. Text that is not an integer, an empty string
// included, is refused with the plain integer message. Count edits refuse anything outside 0~255
// with the byte-range message rather than the 1~100 one. In every refused case the stored value
// stays as opened.
TEST_F(FireModeLogicTest, AcceptedAndUnreadableEdits) {
    struct Case {
        FireEdit edit;
        std::string typed;
        bool refused;
        std::string message;  // empty when accepted
        Field field;
        uint32_t stored;
    };
    const Case cases[] = {
        {FireEdit::kDelay, "0", false, "", fields::alarm_delay, 0},
        {FireEdit::kDelay, "300", false, "", fields::alarm_delay, 300},
        {FireEdit::kQavoTime, "5", false, "", fields::qavo_play_time, 5},
        {FireEdit::kAlertCount, "100", false, "", fields::alert_play_count, 100},
        {FireEdit::kDelay, "12a", true, "Enter an integer.", fields::alarm_delay, 30},
        {FireEdit::kQavoTime, "", true, "Enter an integer.", fields::qavo_play_time, 10},
        {FireEdit::kQavoCount, "256", true, "Enter an integer between 0 and 255.",
         fields::qavo_play_count, 2},
        {FireEdit::kAlertCount, "-1", true, "Enter an integer between 0 and 255.",
         fields::alert_play_count, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FireModeLogic logic = Open();
        const auto refusal = logic.LeaveEdit(c.edit, c.typed);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->box.text, c.message);
            EXPECT_EQ(refusal->focus, c.edit);
        }
        EXPECT_EQ(logic.Get(c.field), c.stored);
    }
}

// Stored alarm mode 3 matches no list entry, so nothing is selected, yet the editor treats it like
// modes 0 and 1. It shows eight contacts, enables the contact boxes and release, and clears a play
// mode above 1 to 0 while opening.
TEST_F(FireModeLogicTest, ABlockWithModeThreeBehavesAsTheFirstModes) {
    SetMode(3, 3);
    FireModeLogic logic = Open();
    FireModeView v = logic.View();
    EXPECT_EQ(v.alarm_mode.selected, -1);
    EXPECT_THAT(v.play_mode.entries, ElementsAre("All repeat", "One repeat"));
    EXPECT_EQ(logic.Get(fields::fire_flags) & 3, 0u);  // play mode above 1 cleared
    EXPECT_TRUE(v.contact_checks_enabled);
    EXPECT_TRUE(v.release_enabled);
    EXPECT_FALSE(v.zones_enabled);
    EXPECT_FALSE(v.span_enabled);
    for (int i = 0; i < 7; ++i)
        logic.ContactDown();
    EXPECT_EQ(logic.current_contact(), 7u);  // eight contacts
    logic.ChooseAlarmMode(0);
    EXPECT_EQ(logic.mode(), 0u);
    EXPECT_EQ(logic.View().alarm_mode.selected, 0);
}

// Each case rebuilds the image, adds one defect, and checks whether opening's correction alone
// makes Cancel ask. After WriteBack the model matches the logic and the question disappears. Hosts
// past host_count are not corrected, so a bad message there asks nothing.
TEST_F(FireModeLogicTest, CancelAsksAfterAnOpeningCorrection) {
    struct Case {
        const char* what;
        std::function<void(SystemModel&)> setup;
        bool asks;
    };
    const Case cases[] = {
        {"nothing corrected", [](SystemModel&) {}, false},
        {"message above the live count",
         [](SystemModel& m) { m.image.Set(fields::contact_qavo_msg, 9, 4, 7); }, true},
        {"alert message above the live count",
         [](SystemModel& m) { m.image.Set(fields::contact_alert_msg, 4, 0, 2); }, true},
        {"message above the count on a host not in use",
         [](SystemModel& m) { m.image.Set(fields::contact_qavo_msg, 9, 5, 0); }, false},
        {"play time of 0", [](SystemModel& m) { m.image.Set(fields::qavo_play_time, 0); }, true},
        {"play count of 0", [](SystemModel& m) { m.image.Set(fields::alert_play_count, 0); }, true},
        {"delay above 300", [](SystemModel& m) { m.image.Set(fields::alarm_delay, 301); }, true},
        {"flags without bits 4 and 5", [](SystemModel& m) { m.image.Set(fields::fire_flags, 0); },
         true},
        {"neighbouring mode with play mode 0",
         [](SystemModel& m) { m.image.Set(fields::fire_flags, kBits45 | 0x08); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copying a default image discards whatever the previous case set.
        SystemModel fresh;
        model.image = fresh.image;
        model.image.Set(fields::host_count, 5);
        model.image.Set(fields::fire_flags, kBits45);
        model.image.Set(fields::qavo_play_time, 10);
        model.image.Set(fields::alert_play_time, 20);
        model.image.Set(fields::qavo_play_count, 2);
        model.image.Set(fields::alert_play_count, 3);
        c.setup(model);
        FireModeLogic logic = Open();
        const auto question = logic.CancelQuestion(model);
        ASSERT_EQ(question.has_value(), c.asks);
        if (!question) continue;
        EXPECT_EQ(question->text, "Are you sure you give up the current configuration?");
        EXPECT_EQ(question->caption, kAppTitle);
        EXPECT_EQ(question->buttons, BoxButtons::kOkCancel);
        logic.WriteBack(model);
        EXPECT_FALSE(logic.CancelQuestion(model).has_value());
    }
}

// With no live QAVO messages, opening raises the live count to 1 in the model, so stored 3 drops
// to 1, while a stored 0 is left alone. Alert message 3 on host 5 drops to the live count 2, but
// on host 7, past the five hosts in use, it stays.
TEST_F(FireModeLogicTest, OpeningLowersMessagesAndRaisesEmptyCounts) {
    model.live.qavo_message_count = 0;
    model.live.alert_message_count = 2;
    model.image.Set(fields::contact_qavo_msg, 3, 1, 4);
    model.image.Set(fields::contact_qavo_msg, 0, 1, 5);
    model.image.Set(fields::contact_alert_msg, 3, 4, 7);
    model.image.Set(fields::contact_alert_msg, 3, 6, 0);  // host 7 is not in use
    FireModeLogic logic = Open();
    EXPECT_EQ(model.live.qavo_message_count, 1);
    EXPECT_EQ(logic.Get(fields::contact_qavo_msg, 1, 4), 1u);
    EXPECT_EQ(logic.Get(fields::contact_qavo_msg, 1, 5), 0u);  // a stored 0 stays
    EXPECT_EQ(logic.Get(fields::contact_alert_msg, 4, 7), 2u);
    EXPECT_EQ(logic.Get(fields::contact_alert_msg, 6, 0), 3u);
    EXPECT_THAT(logic.View().contact_qavo_msg.entries, ElementsAre("1"));
}

// Each bit of a contact_zones mask is one zone: 0x05 means zones 1 and 3 of host 1, and 0x80 means
// zone 8 of host 5. The list starts with a heading and then puts four hosts on each line, so five
// hosts give two lines.
TEST_F(FireModeLogicTest, TheZoneListHasFourHostsALine) {
    SetMode(1);
    model.image.Set(fields::contact_zones, 0x05, 0, 0, 0);
    model.image.Set(fields::contact_zones, 0x80, 0, 0, 4);
    FireModeLogic logic = Open();
    EXPECT_THAT(logic.View().zone_list,
                ElementsAre("Host - 01 contact 01:",
                            " host 01: 1,3;  host 02:  none;  host 03:  none;  host 04:  none;  ",
                            " host 05: 8;  "));
    const auto request = logic.ZoneRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->caption, "Host 01 - Contact 01 Partition selection");
    EXPECT_EQ(request->host_count, 5u);
    EXPECT_EQ(request->selected_zones[0], 0x05);
    EXPECT_EQ(request->available_zones[0], model.image.Get(fields::zone_work_enable, 0));
    ZoneMasks masks{};
    masks[1] = 0x03;
    // Setting the mask for zone host 2 on host 2, contact 2 rewrites only that contact; host 1,
    // contact 1 keeps 0x05.
    logic.HostNext();
    logic.ContactDown();
    logic.SetContactZones(masks);
    EXPECT_EQ(logic.ZoneRequest()->caption, "Host 02 - Contact 02 Partition selection");
    EXPECT_THAT(logic.View().zone_list,
                ElementsAre("Host - 02 contact 02:",
                            " host 01:  none;  host 02: 1,2;  host 03:  none;  host 04:  none;  ",
                            " host 05:  none;  "));
    EXPECT_EQ(logic.Get(fields::contact_zones, 0, 0, 0), 0x05u);
}

// On each host, contact n owns bit n-1 of contact_msg_kind and contact_release, so contact 3 is
// 0x04. A set kind bit means alert and a clear one means QAVO, so checking either box clears the
// other. Relay masks default to 0xFF, and clearing relay 1 leaves 0xFD and unchecks select all.
TEST_F(FireModeLogicTest, ContactBoxesReleaseAndRelays) {
    FireModeLogic logic = Open();
    logic.ContactDown();
    logic.ContactDown();  // contact 3
    logic.ClickContactAlert(true);
    EXPECT_EQ(logic.Get(fields::contact_msg_kind, 0), 0x04u);
    EXPECT_FALSE(logic.View().contact_qavo_checked);
    logic.ClickContactAlert(false);
    EXPECT_EQ(logic.Get(fields::contact_msg_kind, 0), 0u);
    EXPECT_TRUE(logic.View().contact_qavo_checked);
    logic.ClickContactQavo(false);
    EXPECT_EQ(logic.Get(fields::contact_msg_kind, 0), 0x04u);
    EXPECT_TRUE(logic.View().contact_alert_checked);
    logic.ClickRelease(true);
    EXPECT_EQ(logic.Get(fields::contact_release, 0), 0x04u);
    // List index 3 is stored as message 4.
    logic.ChooseContactQavoMsg(3);
    EXPECT_EQ(logic.Get(fields::contact_qavo_msg, 0, 2), 4u);
    logic.ClickRelay(1, false);
    EXPECT_EQ(logic.Get(fields::contact_relays, 0, 2), 0xFDu);
    EXPECT_FALSE(logic.View().select_all_checked);
    logic.ClickSelectAll(false);
    EXPECT_EQ(logic.Get(fields::contact_relays, 0, 2), 0u);
    logic.ClickRelay(0, true);
    EXPECT_TRUE(logic.View().relay_checked[0]);
    EXPECT_FALSE(logic.View().relay_checked[1]);
    logic.ClickSelectAll(true);
    EXPECT_TRUE(logic.View().select_all_checked);
    // Back on contact 2, nothing that was set for contact 3 shows, and its relays still hold the
    // default.
    logic.ContactUp();
    EXPECT_FALSE(logic.View().release_checked);  // contact 2
    EXPECT_EQ(logic.Get(fields::contact_relays, 0, 1), 0xFFu);
}

// HostNext and HostPrevious wrap within host_count: with one host the cursor stays at index 0, and
// with five, previous from 0 reaches 4.
TEST_F(FireModeLogicTest, HostCursorWrapsWithinTheHostCount) {
    struct Case {
        uint32_t hosts;
        bool back;
        unsigned after;
    };
    const Case cases[] = {{1, false, 0}, {1, true, 0}, {5, true, 4}, {5, false, 1}};
    for (const Case& c : cases) {
        model.image.Set(fields::host_count, c.hosts);
        FireModeLogic logic = Open();
        if (c.back)
            logic.HostPrevious();
        else
            logic.HostNext();
        EXPECT_EQ(logic.current_host(), c.after);
        EXPECT_EQ(logic.View().host_label, Format("Host %.2d", c.after + 1));
    }
}

// At opening, the global lists show contact 1 of host 1: stored 2 selects index 1 and stored 0
// selects nothing. A choice in a global list writes contact 1 of the host shown, here host 2, and
// leaves host 1 alone.
TEST_F(FireModeLogicTest, NeighbouringGlobalListsShowHostOneAndWriteTheHostShown) {
    SetMode(2, 2);
    model.image.Set(fields::contact_qavo_msg, 2, 0, 0);
    model.image.Set(fields::contact_alert_msg, 0, 0, 0);
    FireModeLogic logic = Open();
    EXPECT_EQ(logic.View().global_qavo_msg.selected, 1);
    EXPECT_EQ(logic.View().global_alert_msg.selected, -1);
    logic.HostNext();
    logic.ChooseGlobalQavoMsg(3);
    EXPECT_EQ(logic.Get(fields::contact_qavo_msg, 1, 0), 4u);
    EXPECT_EQ(logic.Get(fields::contact_qavo_msg, 0, 0), 2u);
    // The global boxes cannot be cleared; the contact's are inert here.
    logic.ClickGlobalQavo();
    EXPECT_TRUE(logic.View().global_qavo_checked);
    logic.ClickContactAlert(true);
    EXPECT_EQ(logic.Get(fields::contact_msg_kind, 1), 0u);
    logic.ClickRelease(true);
    EXPECT_EQ(logic.Get(fields::contact_release, 1), 0u);
}

}  // namespace
}  // namespace qavo
