// The state list and the host detail dialog: rows from the model, rebuilds,
// double-clicks, the dialog's values and colours, and relay switching.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/user_session.h"
#include "console/band_stack.h"
#include "console/host_st.h"
#include "console/state_view.h"
#include "persistence/console_database.h"
#include "support/fake_file_picker.h"
#include "support/fake_prompter.h"
#include "support/fake_ui_bus.h"
#include "support/services_harness.h"
#include "support/time_zone.h"
#include "ui/report_list.h"

namespace qavo {
namespace {

// The colour expected for the list text and for good dialog values.
const QColor kBlue(0, 0, 255);
// The fault colour as a QColor, built from kFaultColour so these checks follow its value.
const QColor kFault(kFaultColour.r, kFaultColour.g, kFaultColour.b);
// The trigger colour of a contact input.
const QColor kRed(255, 0, 0);

// The harness provides the model, services, session and sent_to_main. The view is built only when
// a test calls View, so a test can change the model first.
class StateViewTest : public ::testing::Test, protected testing::ServicesHarness {
  protected:
    // Three hosts (the second faulty) and two paging consoles.
    StateViewTest() {
        auto lock = model.Lock();
        model.image.Set(fields::host_count, 3);
        model.image.Set(fields::paging_count, 2);
        model.image.Set(fields::paging_type, 1, 1);
        model.live.host_config[0] = 0x0B;  // supervised, DC supply and spare amplifier
        // Host 2 (0x41, with config 0x60 below) is the faulty one. Host 3 keeps its default config
        // and reads normal with state 0xDB.
        model.live.host_state = {0xFF, 0x41, 0xDB};
        model.live.host_config[1] = 0x60;
        model.live.paging_state = {0x09, 0x02};
        // Takes the confirmed equipment from the image, 3 hosts and 2 consoles. Later tests change
        // the image or the confirmed counts alone to tell the two apart.
        model.confirmed = ConfirmedEquipment::Of(model.image);
    }

    CState& View() {
        // Each call makes and shows a fresh view, then processes pending events so its layout and
        // list exist before a test inspects them.
        view = std::make_unique<CState>(services);
        view->resize(900, 500);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // Widgets are found by object name, so these names are part of what the tests fix.
    QTreeWidget* List() { return view->findChild<QTreeWidget*>("stateList"); }
    CHostSt* Dialog() { return view->findChild<CHostSt*>("hostStDialog"); }

    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int r = 0; r < List()->topLevelItemCount(); ++r)
            texts.push_back(List()->topLevelItem(r)->text(column).toStdString());
        return texts;
    }
    // Reads each row's image number from kImageRole (0 good, 1 fault here) and checks that the row
    // also has an icon.
    std::vector<int> Images() {
        std::vector<int> images;
        for (int r = 0; r < List()->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = List()->topLevelItem(r);
            EXPECT_FALSE(item->icon(0).isNull()) << r;
            images.push_back(item->data(0, CState::kImageRole).toInt());
        }
        return images;
    }

    // Sends press, release, a double-click event and a release, the order a real double click
    // delivers. The list's double-click handling then runs as it would for the operator.
    void DoubleClickAt(QPoint at) {
        QWidget* viewport = List()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &dbl);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    void DoubleClickRow(int row) {
        DoubleClickAt(List()->visualItemRect(List()->topLevelItem(row)).center());
    }

    template <typename T>
    T* InDialog(const QString& name) {
        T* widget = Dialog()->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // The text and colour of a value label, "text@r,g,b", and " bold" when
    // it is drawn bold.
    std::string Value(const QString& name) {
        const QLabel* label = InDialog<QLabel>(name);
        if (!label) return "missing";
        // Reads the active WindowText colour, which is where the dialog is expected to put a
        // value's colour.
        const QColor c = label->palette().color(QPalette::Active, QPalette::WindowText);
        return label->text().toStdString() + "@" + std::to_string(c.red()) + "," +
               std::to_string(c.green()) + "," + std::to_string(c.blue()) +
               (label->font().bold() ? " bold" : "");
    }

    std::unique_ptr<CState> view;
};

// Formats r,g,b the same way Value does, so expected and actual strings compare as plain text.
std::string Colour(const QColor& c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue());
}
std::string Blue(const char* text) {
    return std::string(text) + "@" + Colour(kBlue);
}
// A fault: the fault colour, bold.
std::string Fault(const char* text) {
    return std::string(text) + "@" + Colour(kFault) + " bold";
}
// A triggered contact input: red and not bold, unlike a fault.
std::string Red(const char* text) {
    return std::string(text) + "@" + Colour(kRed);
}

TEST_F(StateViewTest, ShowsHostsThenConsolesFromTheModel) {
    CState& v = View();
    // The view id, header texts, column widths and colours are fixed values the view must keep.
    EXPECT_EQ(v.viewId(), 359);
    QTreeWidget* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), "   STATE & EQUIPMENT ID");
    EXPECT_EQ(list->headerItem()->text(1), "DETAILED");
    EXPECT_EQ(list->columnWidth(0), 150);
    EXPECT_EQ(list->columnWidth(1), 1024);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(204, 204, 204));
    EXPECT_EQ(list->palette().color(QPalette::Text), kBlue);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->iconSize(), QSize(16, 16));
    EXPECT_EQ(list->geometry(), v.rect());  // the list covers the view

    EXPECT_EQ(Column(0), (std::vector<std::string>{
                             "                    Host 01", "                    Host 02",
                             "                    Host 03", "                    Panig 01",
                             "                    Panig 02"}));
    // Host 2 and console 2 carry the fault image.
    EXPECT_EQ(Images(), (std::vector<int>{0, 1, 0, 0, 1}));
    const std::vector<std::string> detail = Column(1);
    EXPECT_EQ(detail[1],
              "Device online: online  |  AC power: normal  |  DC power: fault  |  Main amplifier: "
              "fault  |  Spare amplifier: fault        ...");
    // Host 3 has neither a DC supply nor a spare amplifier.
    EXPECT_EQ(detail[2],
              "Device online: online  |  AC power: normal  |  DC power: normal  |  Main amplifier: "
              "normal  |  Spare amplifier: normal        ...");
    EXPECT_EQ(detail[3], "Device online: online  |  normal  |  remote paging");
    EXPECT_EQ(detail[4], "Device online: offline  |  fault  |  fire paging");

    // After a resize the list still covers the whole view.
    v.resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(list->geometry(), v.rect());
}

TEST_F(StateViewTest, StatusChangeRebuildsTheList) {
    View();
    {
        auto lock = model.Lock();
        model.live.host_state[1] = 0x80;
        model.live.host_config[1] = 0x00;
        model.confirmed.hosts = 2;
        model.confirmed.consoles = 3;
        model.image.Set(fields::paging_type, 9, 2);
        model.live.paging_state[2] = 0x0B;
    }
    // After the rebuild, host 2 has state 0x80 and no fitted units. Its text reads offline with
    // faults, yet its image is good. The rows follow the confirmed counts of 2 and 3, and console
    // 3 with type 9 reads touch paging.
    view->notify(WM_STATUS_CHANGED, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{
                             "                    Host 01", "                    Host 02",
                             "                    Panig 01", "                    Panig 02",
                             "                    Panig 03"}));
    EXPECT_EQ(Images(), (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(Column(1)[1],
              "Device online: offline  |  AC power: fault  |  DC power: none  |  Main amplifier: "
              "fault  |  Spare amplifier: none        ...");
    EXPECT_EQ(Column(1)[4], "Device online: online  |  fault  |  touch paging");
}

// An editor's "OK" that is not sent yet changes the working image only: the
// lines stay those of the equipment confirmed with the host.
TEST_F(StateViewTest, LinesAreThoseOfTheConfirmedEquipment) {
    View();
    {
        auto lock = model.Lock();
        model.image.Set(fields::host_count, 1);
        model.image.Set(fields::paging_count, 0);
    }
    // The image now says 1 host and no consoles. The rows still show the three hosts and two
    // consoles confirmed earlier, and host index 2 still opens.
    view->notify(WM_STATUS_CHANGED, 0);
    EXPECT_EQ(Images(), (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_TRUE(view->openHostDialog(2));
}

TEST_F(StateViewTest, LostLinkAndAMismatchedLayoutShowAboveTheList) {
    // Fixes the time zone so the lost time in the band's text reads the same on every machine.
    const testing::TimeZone zone("UTC");
    session.logged_in = true;
    {
        auto lock = model.Lock();
        model.live.link_up = false;
        model.live.link_lost_at = 1773480413;
        model.live.layout_mismatch = true;
        model.live.hosts_differ = true;
        model.live.reported_hosts = 4;
        model.live.consoles_differ = true;
        model.live.reported_consoles = 0;
    }
    CState& v = View();
    QApplication::processEvents();  // the layout places the bands
    QLabel* link = v.bands()->band(BandKind::kLinkLost);
    QLabel* mismatch = v.bands()->band(BandKind::kLayoutMismatch);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(mismatch, nullptr);
    EXPECT_EQ(link->text(),
              "No answer from the host since 09:26:53: the states shown are the last known");
    EXPECT_EQ(mismatch->text(),
              "The host's status is laid out for 4 hosts and another number of paging consoles, "
              "while the console holds 3 and 2: read the configuration from the host again.");
    // Takes the band background from MakeBand, so the pixel check follows the band's colour
    // instead of a copied value.
    const TextColour fault = MakeBand(BandKind::kLayoutMismatch, "").background;
    for (QLabel* band : {link, mismatch}) {
        EXPECT_TRUE(band->isVisible());
        EXPECT_GT(band->height(), band->fontMetrics().height());
        // A pixel near the top-left corner is expected to show the band's background colour.
        EXPECT_EQ(band->grab().toImage().pixelColor(3, 3), QColor(fault.r, fault.g, fault.b));
    }
    // The band stack sits at the top at full width, and the list takes the remaining height below
    // it.
    EXPECT_EQ(v.bands()->geometry(), QRect(0, 0, v.width(), v.bands()->height()));
    EXPECT_EQ(List()->geometry(),
              QRect(0, v.bands()->height(), v.width(), v.height() - v.bands()->height()));

    // The host answers and the next status fits: the list has the view again.
    {
        auto lock = model.Lock();
        model.live.link_up = true;
    }
    // refreshBands alone drops the lost-link band, while the mismatch band stays until a status
    // change clears its flag.
    v.refreshBands();
    EXPECT_EQ(v.bands()->band(BandKind::kLinkLost), nullptr);
    ASSERT_NE(v.bands()->band(BandKind::kLayoutMismatch), nullptr);
    {
        auto lock = model.Lock();
        model.live.layout_mismatch = false;
    }
    v.notify(WM_STATUS_CHANGED, 0);
    QApplication::processEvents();
    // With no band left the stack is hidden and the list covers the view again.
    EXPECT_FALSE(v.bands()->isVisible());
    EXPECT_EQ(List()->geometry(), v.rect());
}

// Fault values stand out in the fault colour; a line with none has no
// pixel of it.
TEST_F(StateViewTest, FaultValuesAreDrawnInTheFaultColour) {
    CState& v = View();
    // The wider view lets the detail column show the whole text, so every fault value is on
    // screen.
    v.resize(1300, 400);
    QApplication::processEvents();
    const QImage shot = List()->viewport()->grab().toImage();
    const auto fault_pixels = [&](int row) {
        const QRect r = List()->visualItemRect(List()->topLevelItem(row));
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Counting starts at the detail column, so the icons in column 0 add nothing.
            for (int x = List()->columnWidth(0); x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Half or more of the fault colour over the grey: red high,
                // blue low; the normal blue text never is.
                if (c.red() > 150 && c.blue() < 110) ++count;
            }
        }
        return count;
    };
    EXPECT_GT(fault_pixels(1), 0);  // host 2: DC power, amplifiers
    EXPECT_EQ(fault_pixels(2), 0);  // host 3: all normal
    EXPECT_GT(fault_pixels(4), 0);  // console 2: offline, fault
    EXPECT_EQ(fault_pixels(3), 0);
    // The text of a line is kept whole for whoever reads the list.
    EXPECT_EQ(Column(1)[1],
              "Device online: online  |  AC power: normal  |  DC power: fault  |  Main amplifier: "
              "fault  |  Spare amplifier: fault        ...");
}

TEST_F(StateViewTest, DoubleClickOpensTheDialogOnlyForHostLines) {
    struct Case {
        const char* what;
        unsigned host_count;
        int row;              // -1: empty space below the lines
        const char* caption;  // nullptr: nothing opens
    };
    // With three hosts, row 3 is the first console; with no hosts, row 0 is a console too. Row -1
    // double-clicks below the five lines.
    const Case cases[] = {
        {"first host", 3, 0, "Host 01 detailed status"},
        {"third host", 3, 2, "Host 03 detailed status"},
        {"paging console line", 3, 3, nullptr},
        {"empty space", 3, -1, nullptr},
        {"no hosts: the first line is a console", 0, 0, nullptr},
    };
    View();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto lock = model.Lock();
            // Only the confirmed host count changes; the rebuild after notify decides which rows
            // are host rows.
            model.confirmed.hosts = c.host_count;
        }
        view->notify(WM_STATUS_CHANGED, 0);
        if (c.row < 0) {
            DoubleClickAt(QPoint(40, List()->viewport()->height() - 5));
        } else {
            DoubleClickRow(c.row);
        }
        CHostSt* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->isVisible(), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(dialog->windowTitle(), c.caption);
            EXPECT_EQ(dialog->host(), static_cast<unsigned>(c.row));
            EXPECT_TRUE(dialog->isModal());
            EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
            // The return button closes the dialog, so the next case starts with it hidden.
            QTest::mouseClick(InDialog<QPushButton>("returnButton"), Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    // The last case left no hosts, so index 3 opens nothing, and neither does -1. Opening and
    // closing dialogs sends nothing to the main window.
    EXPECT_FALSE(view->openHostDialog(3));
    EXPECT_FALSE(view->openHostDialog(-1));
    EXPECT_TRUE(sent_to_main.empty());
}

TEST_F(StateViewTest, DialogShowsAFaultyMainHost) {
    {
        auto lock = model.Lock();
        // With online, SD card and spare amplifier set and the other bits clear, AC power, the
        // main amplifier and PTT read as bold faults under supervision.
        model.live.host_state[0] = kHostOnline | kHostSdCard | kHostSpareAmplifier;
        model.live.host_config[0] = 0x09;  // supervised, spare amplifier, no DC supply
        // Zone bytes traced: 0x09 gives zone 1 A Short and B Open, 0x80 gives zone 4 B Open, and
        // 0x03 gives zone 5 A value 3, which reads Normal. Inputs 0xC006 give input 1 Open, input
        // 2 Short and input 8 Trigger. Relays 0x82 check relays 2 and 8.
        model.live.zone_lines[0] = {0x09, 0x80, 0x03, 0x00};
        model.live.contact_inputs[0] = 0xC006;
        model.live.relay_outputs[0] = 0x82;
    }
    View();
    ASSERT_TRUE(view->openHostDialog(0));
    CHostSt* dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), "Host 01 detailed status");
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(153, 153, 153));
    struct Expect {
        const char* name;
        std::string value;
    };
    const Expect expected[] = {
        {"value1321", Blue("Online")}, {"value1322", Fault("Fault")},
        {"value1323", Blue("None")},   {"value1359", Fault("Fault")},
        {"value1326", Blue("Normal")}, {"value1324", Blue("Normal")},
        {"value1325", Fault("Fault")}, {"zoneA1", Fault("Short")},
        {"zoneB1", Fault("Open")},     {"zoneA2", Blue("Normal")},
        {"zoneB4", Fault("Open")},     {"zoneA5", Blue("Normal")},  // line value 3
        {"zoneB5", Blue("Normal")},    {"zoneB8", Blue("Normal")},
        {"input1", Fault("Open")},     {"input2", Fault("Short")},
        {"input3", Blue("Normal")},    {"input8", Red("Trigger")},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(Value(e.name), e.value) << e.name;
    for (int r = 1; r <= 8; ++r) {
        QCheckBox* relay = InDialog<QCheckBox>(QStringLiteral("relay%1").arg(r));
        ASSERT_NE(relay, nullptr);
        // Relay captions are two spaces, "RELAY" and a two-digit number.
        EXPECT_EQ(relay->text(), QString::asprintf("  RELAY %.2d", r));
        EXPECT_EQ(relay->isChecked(), r == 2 || r == 8) << r;
    }
    // On the main host the SD card and PTT rows are enabled.
    for (const char* name : {"label1324", "label1325", "value1324", "value1325"})
        EXPECT_TRUE(InDialog<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(InDialog<QLabel>("label1325")->text(), "Emergency microphone statu ( PTT )");
    EXPECT_EQ(InDialog<QGroupBox>("zoneBox")->title(), "SPEAKERS PARTITION BUS STATUS");
    EXPECT_EQ(InDialog<QGroupBox>("relayBox")->title(), "CONTACT OUTPUT STATUS");
}

TEST_F(StateViewTest, DialogOfAnExpansionHostDisablesTheMainHostRows) {
    View();
    ASSERT_TRUE(view->openHostDialog(0));  // the main host's values first
    QTest::mouseClick(InDialog<QPushButton>("returnButton"), Qt::LeftButton);
    ASSERT_TRUE(view->openHostDialog(1));
    CHostSt* dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), "Host 02 detailed status");
    EXPECT_EQ(Value("value1321"), Blue("Online"));
    EXPECT_EQ(Value("value1322"), Blue("Normal"));
    // Host 02 (0x41, config 0x60) under the main host's supervision shows DC power and both
    // amplifiers as bold faults.
    EXPECT_EQ(Value("value1323"), Fault("Fault"));
    EXPECT_EQ(Value("value1359"), Fault("Fault"));
    EXPECT_EQ(Value("value1326"), Fault("Fault"));
    for (const char* name : {"label1324", "label1325", "value1324", "value1325"})
        EXPECT_FALSE(InDialog<QWidget>(name)->isEnabled()) << name;
    // The main host's values do not stay behind in the disabled rows.
    EXPECT_EQ(InDialog<QLabel>("value1324")->text(), "");
    EXPECT_EQ(InDialog<QLabel>("value1325")->text(), "");
}

TEST_F(StateViewTest, StatusChangeRefreshesTheOpenDialog) {
    View();
    // The dialog stays open while the model changes, so one notify must refresh both the open
    // dialog and the list.
    ASSERT_TRUE(view->openHostDialog(2));
    EXPECT_EQ(Value("zoneA3"), Blue("Normal"));
    {
        auto lock = model.Lock();
        // Byte 1's low nibble is zone 3, and value 2 in its low two bits makes line A Open.
        model.live.zone_lines[2][1] = 0x02;  // zone 3 line A open
        model.live.host_state[2] = 0x00;
    }
    view->notify(WM_STATUS_CHANGED, 0);
    EXPECT_EQ(Value("zoneA3"), Fault("Open"));
    EXPECT_EQ(Value("value1321"), Fault("Offline"));
    // The same status change gives row 2 the fault image.
    EXPECT_EQ(List()->topLevelItem(2)->data(0, CState::kImageRole).toInt(), 1);
}

TEST_F(StateViewTest, RelayClickAsksTheMainWindowWithTheOperatorsChoice) {
    {
        auto lock = model.Lock();
        model.live.relay_outputs[2] = 0x01;
        model.live.relay_outputs[1] = 0x55;
    }
    View();
    ASSERT_TRUE(view->openHostDialog(2));
    QCheckBox* relay4 = InDialog<QCheckBox>("relay4");
    ASSERT_NE(relay4, nullptr);
    // Clicks at the check box's left end, where its indicator is, so the click toggles it.
    QTest::mouseClick(relay4, Qt::LeftButton, {}, QPoint(8, relay4->height() / 2));
    EXPECT_TRUE(relay4->isChecked());
    {
        // The live status keeps what the host reported until it reports again.
        auto lock = model.Lock();
        EXPECT_EQ(model.live.relay_outputs[2], 0x01);
        EXPECT_EQ(model.live.relay_outputs[1], 0x55);
    }
    ASSERT_EQ(sent_to_main.size(), 1u);
    // The request carries 3 for host index 2 and the byte 0x09, which is the reported 0x01 with
    // relay 4 (bit 3) added. Host 2's relays at index 1 play no part.
    EXPECT_EQ(sent_to_main[0],
              (std::pair<WindowMessage, intptr_t>{WM_SET_RELAYS, RelayRequest(3, 0x09)}));

    // The host's answer changes the relays: the refresh sets the check
    // boxes without counting as a click.
    {
        auto lock = model.Lock();
        model.live.relay_outputs[2] = 0xF0;
    }
    view->notify(WM_STATUS_CHANGED, 0);
    // The refresh set the boxes from 0xF0: relay 4 off and relays 5 to 8 on, without sending a
    // request.
    EXPECT_FALSE(relay4->isChecked());
    EXPECT_TRUE(InDialog<QCheckBox>("relay5")->isChecked());
    EXPECT_EQ(sent_to_main.size(), 1u);
    {
        auto lock = model.Lock();
        EXPECT_EQ(model.live.relay_outputs[2], 0xF0);
    }

    // Clearing a relay sends the byte without it.
    QTest::mouseClick(InDialog<QCheckBox>("relay8"), Qt::LeftButton, {},
                      QPoint(8, relay4->height() / 2));
    ASSERT_EQ(sent_to_main.size(), 2u);
    // Clearing relay 8 from the refreshed 0xF0 removes bit 7 and gives 0x70. The byte starts from
    // the latest report, not from the earlier request.
    EXPECT_EQ(sent_to_main[1].second, RelayRequest(3, 0x70));
}

}  // namespace
}  // namespace qavo
