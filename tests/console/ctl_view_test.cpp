// The control view: lists, buttons, notifications, lamps, menu and layout.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "ctl_view_fixture.h"
#include "link/frame.h"

namespace qavo {
namespace {

TEST_F(CtlViewTest, StartsWithTheGroupsAndTheAllZonesView) {
    CCtlView& v = View();
    EXPECT_EQ(v.viewId(), 101);

    QTreeWidget* groups = GroupList();
    ASSERT_EQ(groups->topLevelItemCount(), 3);
    EXPECT_EQ(groups->headerItem()->text(1), " GROUP ID");
    EXPECT_EQ(groups->headerItem()->text(2), "GROUP NAME");
    EXPECT_EQ(groups->topLevelItem(0)->text(1), "      01");
    EXPECT_EQ(groups->topLevelItem(1)->text(2), "Hall B");
    EXPECT_EQ(groups->topLevelItem(2)->text(2), "Garage");
    // Column 0 is hidden, so ids and names sit in columns 1 and 2, which is the width sum the
    // layout test checks.
    EXPECT_TRUE(groups->isColumnHidden(0));
    EXPECT_EQ(groups->selectionMode(), QAbstractItemView::ExtendedSelection);

    ZoneList* zones = Zones();
    EXPECT_EQ(zones->headerItem()->text(1), " HOST ID");
    EXPECT_EQ(zones->headerItem()->text(2), "         ");
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);
    // The first zone cell carries a picture as well as its text.
    EXPECT_FALSE(zones->topLevelItem(0)->icon(2).isNull());

    for (QTreeWidget* list : {groups, static_cast<QTreeWidget*>(zones)}) {
        EXPECT_EQ(list->palette().color(QPalette::Base), QColor(204, 204, 204));
        EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0, 0, 255));
    }
    EXPECT_EQ(v.palette().color(QPalette::Window), QColor(153, 153, 153));
    EXPECT_EQ(Find<QGroupBox>("systemBox")->title(), "SYSTEM ");
    EXPECT_EQ(Find<QGroupBox>("lineBox")->title(), "LINE INPUT AUDIO");
    EXPECT_TRUE(prompter.asked().empty());
    // Building the view must neither prompt the operator nor queue a job.
    EXPECT_TRUE(TakeJobs().empty());
}

TEST_F(CtlViewTest, ButtonsCarryTheirTintsTextsAndPictures) {
    View();
    struct Expect {
        const char* name;
        const char* text;
        QColor tint;
        bool icon;
    };
    const Expect expected[] = {
        {"qavoButton", "QAVO", {255, 55, 55}, false},
        {"alertButton", "ALERT", {255, 255, 100}, false},
        {"line1Button", "LINE 01", {55, 255, 55}, false},
        {"line6Button", "LINE 06", {55, 255, 55}, false},
        {"allZonesButton", "ALL ZONES", {55, 255, 255}, true},
        {"ackResetButton", "ACK / RESET", {55, 55, 255}, true},
        {"offButton", "OFF", {255, 102, 0}, true},
    };
    // A button with a picture has no state dot, and one without a picture has a dot, so
    // dot().has_value() is the inverse of the icon flag.
    for (const Expect& e : expected) {
        ShadeButton* b = Button(e.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), e.text) << e.name;
        EXPECT_EQ(b->tint(), e.tint) << e.name;
        EXPECT_EQ(!b->icon().isNull(), e.icon) << e.name;
        EXPECT_EQ(b->dot().has_value(), !e.icon) << e.name;
    }
}

TEST_F(CtlViewTest, GroupClickShowsItsZonesAndQavoSendsThem) {
    // Emergency is set before View() builds the view; without it the QAVO press is refused, as the
    // refusal test shows.
    SetFlags(kFlagEmergency);
    View();
    // The second group alone shows host 1 zone 5 (mask 0x10) and host 2 zone 1 (mask 0x01).
    ClickGroup(1);
    EXPECT_EQ(ZoneTable(), (std::vector<std::vector<std::string>>{{"    01", "ZONE 05:0"},
                                                                  {"    02", "ZONE 01:0"}}));
    // Ctrl adds the third group, which becomes last_group and brings in host 3 zone 8. That zone
    // is unworked, so its image is 4.
    ClickGroup(2, Qt::ControlModifier);
    EXPECT_EQ(view->panel().last_group(), 2);
    EXPECT_EQ(ZoneTable(),
              (std::vector<std::vector<std::string>>{
                  {"    01", "ZONE 05:0"}, {"    02", "ZONE 01:0"}, {"    03", "ZONE 08:4"}}));

    QTest::mouseClick(Button("qavoButton"), Qt::LeftButton);

    const auto queued = TakeJobs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].job_kind, JobKind::kAudioControl);
    EXPECT_EQ(queued[0].job_param, 1);
    // The last three bytes combine the per-host zone masks of the two selected groups: 0x10 for
    // host 1, 0x01 for host 2 and 0x80 for host 3.
    const AudioRequest expected{0x22, 0x10, 0x01, 0x80};
    EXPECT_EQ(queued[0].audio_request, expected);
    // The journal names the groups as the list showed them, and their zones.
    EXPECT_EQ(journal_notes,
              (std::vector<JournalNote>{{"Audio",
                                         "QAVO message; groups 02 Hall B, 03 Garage; host 01: zone "
                                         "5; host 02: zone 1; host 03: zone 8",
                                         std::nullopt}}));
    // After sending, the selection is cleared and the list falls back to all zones with last_group
    // -1.
    EXPECT_TRUE(GroupList()->selectedItems().isEmpty());
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);
    EXPECT_EQ(view->panel().last_group(), -1);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(CtlViewTest, RefusalsAskTheOperatorAndSendNothing) {
    struct Case {
        const char* button;
        uint8_t flags;
        bool select_group;
        const char* text;
        bool groups_left;
    };
    const Case cases[] = {
        {"qavoButton", kFlagEmergency, false, "Please select a valid group!", false},
        {"alertButton", kFlagEmergency, false, "Please select a valid group!", false},
        {"offButton", kFlagEmergency, false, "Please select a valid group!", false},
        {"qavoButton", kFlagFault, true,
         "The operation is not valid. Please enter the emergency mode and try again!", false},
        {"alertButton", 0, true,
         "The operation is not valid. Please enter the emergency mode and try again!", false},
    };
    // A fresh view is built per case. Every refusal leaves no group selected, even in the cases
    // where one was selected before the press.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.text);
        SetFlags(c.flags);
        View();
        if (c.select_group) ClickGroup(0);
        const size_t asked_before = prompter.asked().size();
        QTest::mouseClick(Button(c.button), Qt::LeftButton);
        const auto asked = prompter.asked();
        ASSERT_EQ(asked.size(), asked_before + 1);
        EXPECT_EQ(asked.back(),
                  (BoxRequest{c.text, "Zones control", BoxButtons::kOk, BoxIcon::kWarning}));
        EXPECT_TRUE(TakeJobs().empty());
        EXPECT_TRUE(journal_notes.empty());  // nothing went out, nothing is kept
        EXPECT_EQ(!GroupList()->selectedItems().isEmpty(), c.groups_left);
    }
}

TEST_F(CtlViewTest, LineButtonsWithAndWithoutGroups) {
    View();
    ClickGroup(0);
    QTest::mouseClick(Button("line3Button"), Qt::LeftButton);
    QTest::mouseClick(Button("line4Button"), Qt::LeftButton);
    const auto queued = TakeJobs();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].job_param, 1);
    // 0x03 is the first group's zone mask for host 1. The second press, made with no group
    // selected, repeats the same mask.
    EXPECT_EQ(queued[0].audio_request, (AudioRequest{0x27, 0x03}));
    EXPECT_EQ(queued[1].job_param, 2);  // no group: the last zones again
    EXPECT_EQ(queued[1].audio_request, (AudioRequest{0x28, 0x03}));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(CtlViewTest, EmptySpaceInTheGroupListReturnsToAllZones) {
    View();
    ClickGroup(2);
    ASSERT_EQ(ZoneTable().size(), 1u);
    QTreeWidget* list = GroupList();
    const QRect last = list->visualItemRect(list->topLevelItem(2));
    // A click 40 pixels under the last row hits no item; that clears the selection and restores
    // the all-zones table.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, last.bottom() + 40));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(view->panel().last_group(), -1);
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);
}

TEST_F(CtlViewTest, AllZonesSelectsEveryGroupThenNone) {
    View();
    ClickGroup(1);
    ShadeButton* all = Button("allZonesButton");
    // The first press selects all three groups yet keeps the all-zones table and last_group -1.
    // The second press clears the selection. Neither press queues a job.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(GroupList()->selectedItems().size(), 3);
    EXPECT_EQ(view->panel().last_group(), -1);
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(GroupList()->selectedItems().isEmpty());
    EXPECT_TRUE(TakeJobs().empty());
}

TEST_F(CtlViewTest, AckResetOnlyForAnUnacknowledgedFault) {
    View();
    // Each press reads the flags set just before it. Only 0x01 and 0x03 send WM_ACK_RESET: 0x00
    // and 0x02 have bit 0 clear, and 0x05 has bit 2 set as well.
    for (uint8_t flags : {0x00, 0x02, 0x05, 0x01, 0x03}) {
        SetFlags(flags);
        QTest::mouseClick(Button("ackResetButton"), Qt::LeftButton);
    }
    // Only the last two presses met a fault that was not acknowledged.
    ASSERT_EQ(sent_to_main.size(), 2u);
    EXPECT_EQ(sent_to_main[0].first, WM_ACK_RESET);
    EXPECT_EQ(sent_to_main[1].first, WM_ACK_RESET);
    EXPECT_TRUE(TakeJobs().empty());
}

TEST_F(CtlViewTest, NotificationsRefreshDotsAndZones) {
    View();
    // Before any notification the QAVO dot is grey.
    EXPECT_EQ(Button("qavoButton")->dot(), DotColour(StateDot::kGrey));
    const auto set_live = [this](uint8_t main_source, uint8_t lines, uint8_t on_air) {
        auto lock = model.Lock();
        model.live.audio_source[0] = main_source;
        model.live.qavo_message_count = main_source == 0x23 ? 0 : 1;
        model.live.zone_lines[0][1] = lines;  // 0x20: host 1, zone 4, line A open
        model.live.zones_on_air[1] = on_air;  // host 2, zone 1
        model.live.audio_source[1] = 0x26;
    };

    set_live(0x23, 0x20, 0x01);
    // WM_SOURCES_CHANGED refreshes the button dots but leaves the zone images as they were built.
    view->notify(WM_SOURCES_CHANGED, 0);
    EXPECT_EQ(Button("qavoButton")->dot(), DotColour(StateDot::kYellow));
    EXPECT_EQ(Button("alertButton")->dot(), DotColour(StateDot::kGreen));
    EXPECT_EQ(Button("line2Button")->dot(), DotColour(StateDot::kGrey));
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);  // the dots only

    for (WindowMessage message : {WM_FLAGS_CHANGED, WM_STATUS_CHANGED}) {
        set_live(0x26, 0x20, 0x01);
        view->notify(message, 0);
        EXPECT_EQ(ZoneTable()[0][4], "ZONE 04:3") << message;
        EXPECT_EQ(ZoneTable()[1][1], "ZONE 01:1") << message;
        EXPECT_EQ(Button("line2Button")->dot(), DotColour(StateDot::kGrey)) << message;
        set_live(0x00, 0x00, 0x00);
        view->notify(message, 0);
        EXPECT_EQ(ZoneTable(), kAllZonesIdle) << message;
    }
    view->notify(WM_SOURCES_CHANGED, 0);
    set_live(0x26, 0, 0);
    view->notify(WM_SOURCES_CHANGED, 0);
    EXPECT_EQ(Button("line2Button")->dot(), DotColour(StateDot::kGreen));
}

TEST_F(CtlViewTest, LampsBlinkOnTheirTicks) {
    SetFlags(kFlagFault | kFlagEmergency);
    View();
    QLabel* fault = Find<QLabel>("faultLamp");
    QLabel* emergency = Find<QLabel>("emergencyLamp");
    // The pictures start from the flags, the blink phases dark.
    EXPECT_TRUE(fault->property("lit").toBool());
    EXPECT_TRUE(emergency->property("lit").toBool());
    // The blink phase starts dark, separately from the lit property, which is taken from the
    // flags.
    EXPECT_FALSE(view->faultLampLit());
    EXPECT_FALSE(fault->pixmap().isNull());

    std::vector<bool> fault_seen, emergency_seen;
    // Traced per tick: the fault lamp shows lit, dark, lit for 0x03, 0x03, 0x07, then stays lit
    // with 0x05. The emergency lamp goes dark at 0x05, and 0x00 darkens both.
    for (uint8_t flags : {0x03, 0x03, 0x07, 0x05, 0x00}) {
        SetFlags(flags);
        view->tickFaultLamp();
        view->tickEmergencyLamp();
        fault_seen.push_back(fault->property("lit").toBool());
        emergency_seen.push_back(emergency->property("lit").toBool());
        EXPECT_EQ(view->faultLampLit(), fault_seen.back());
        EXPECT_EQ(view->emergencyLampLit(), emergency_seen.back());
    }
    EXPECT_EQ(fault_seen, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(emergency_seen, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(CtlViewTest, ReflashFromTheContextMenu) {
    View();
    // The menu holds a single Reflash action, which queues one READ_STATUS job with parameter 255.
    QMenu* menu = view->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Reflash");
    menu->actions()[0]->trigger();
    const auto queued = TakeJobs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].job_kind, JobKind::kSingle);
    EXPECT_EQ(queued[0].job_op, READ_STATUS);
    EXPECT_EQ(queued[0].job_param, 255);
}
// Everything on the right fits the view and no text is cut off, on the
// client areas a 1280x800 and a 1920x1080 screen leave.
TEST_F(CtlViewTest, LayoutFitsAndTextsAreWhole) {
    for (QSize size : {QSize(1060, 660), QSize(1700, 930)}) {
        SCOPED_TRACE(size.width());
        // A new view is built at each size, replacing the previous one.
        CCtlView& v = View(size);
        const QRect area = v.rect();
        for (ShadeButton* b : v.findChildren<ShadeButton*>()) {
            EXPECT_TRUE(area.contains(b->geometry())) << b->objectName().toStdString();
            EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();
            // Each button keeps at least 8 pixels of height beyond one line of its text.
            EXPECT_LE(b->fontMetrics().height(), b->height() - 8);
            const QGroupBox* box = nullptr;
            for (QGroupBox* candidate : v.findChildren<QGroupBox*>()) {
                // The last group box whose geometry contains the button is kept; any containing
                // box satisfies the check.
                if (candidate->geometry().contains(b->geometry())) box = candidate;
            }
            EXPECT_NE(box, nullptr) << b->objectName().toStdString();
        }
        for (QGroupBox* box : v.findChildren<QGroupBox*>()) {
            EXPECT_TRUE(area.contains(box->geometry())) << box->title().toStdString();
            // A title needs its text width plus 16 pixels of the box's width.
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()) + 16, box->width());
        }
        for (QLabel* label : v.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        }
        ZoneList* zones = Zones();
        // The zone list ends 192 pixels short of the right edge; for a width of 1060 its last
        // pixel column is 867.
        EXPECT_EQ(zones->geometry().right() + 1, size.width() - 192);
        // The group list takes two ninths of the width, dividing first: 1060 / 9 = 117, so it is
        // 234 pixels wide.
        EXPECT_EQ(GroupList()->width(), (size.width() / 9) * 2);
        // Every zone of a host is in sight without scrolling sideways, each
        // with its picture and a text that fits beside it.
        int columns = 0;
        for (int c = 1; c < kZoneColumnCount; ++c) {
            columns += zones->columnWidth(c);
            if (c < kFirstZoneColumn) continue;
            // Column c holds zone c - 1, and its shown text may shrink from "ZONE 01" to "Z01" to
            // "01" to fit.
            const QString shown = zones->shownText(0, c);
            EXPECT_TRUE(shown == QString::asprintf("ZONE %.2d", c - 1) ||
                        shown == QString::asprintf("Z%.2d", c - 1) ||
                        shown == QString::asprintf("%.2d", c - 1))
                << shown.toStdString();
            // 24 pixels are left for the picture and 8 more as margin besides the text.
            EXPECT_LE(24 + zones->fontMetrics().horizontalAdvance(shown) + 8,
                      zones->columnWidth(c));
        }
        // The widths of columns 1 onward must sum within the viewport, so no sideways scrolling is
        // needed.
        EXPECT_LE(columns, zones->viewport()->width());
        EXPECT_FALSE(zones->horizontalScrollBar()->isVisible());
        QTreeWidget* groups = GroupList();
        EXPECT_LE(groups->columnWidth(1) + groups->columnWidth(2), groups->viewport()->width());
    }
}

}  // namespace
}  // namespace qavo
