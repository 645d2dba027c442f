// The control view: what it lays across its width (emergency mode, a host
// that does not answer), the zone states it shows then, and whether every
// zone and every fault is in sight.
#include <QLabel>
#include <QScrollBar>

#include "console/band_stack.h"
#include "ctl_view_fixture.h"
#include "support/time_zone.h"

namespace qavo {
namespace {

QColor Qt(const TextColour& c) {
    return {c.r, c.g, c.b};
}

class CtlViewAlarmTest : public CtlViewTest {
  protected:
    // Every zone of `hosts` hosts works.
    void Hosts(unsigned hosts) {
        auto lock = model.Lock();
        model.image.Set(fields::host_count, hosts);
        for (unsigned h = 0; h < hosts; ++h)
            model.image.Set(fields::zone_work_enable, 0xFF, h);
        model.confirmed = ConfirmedEquipment::Of(model.image);
    }
    // Line A of zone `zone` (1 to 8) of host `host` (1 to 20) open, or normal.
    void LineFault(unsigned host, unsigned zone, bool open = true) {
        auto lock = model.Lock();
        uint8_t& byte = model.live.zone_lines[host - 1][(zone - 1) / 2];
        const int shift = (zone - 1) % 2 == 0 ? 0 : 4;
        byte = static_cast<uint8_t>((byte & ~(0x0F << shift)) | ((open ? 0x02 : 0) << shift));
    }
    void Link(bool up, long long lost_at = 0) {
        auto lock = model.Lock();
        model.live.link_up = up;
        model.live.link_lost_at = lost_at;
    }
    QLabel* Band(BandKind kind) { return view->bands()->band(kind); }
    // The note of faults out of sight, empty while it is hidden.
    std::string Note() {
        QLabel* label = view->outOfSightNote()->band(BandKind::kOutOfSight);
        if (!label || !label->isVisible()) return "";
        return label->text().toStdString();
    }
    // The colour a band is painted with, a little inside its corner.
    static QColor Painted(QWidget* widget) { return widget->grab().toImage().pixelColor(3, 3); }
};

TEST_F(CtlViewAlarmTest, LostLinkBandAndUnknownZonesUntilTheHostAnswers) {
    const testing::TimeZone zone("UTC");
    session.logged_in = true;
    Link(false, 1773480413);  // 09:26:53 UTC
    CCtlView& v = View();

    QLabel* band = Band(BandKind::kLinkLost);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->text(),
              "No answer from the host since 09:26:53: the states shown are the last known");
    EXPECT_EQ(Painted(band), Qt(MakeBand(BandKind::kLinkLost, "").background));
    // Across the whole width, above everything else.
    EXPECT_EQ(v.bands()->geometry(), QRect(0, 0, v.width(), v.bands()->height()));
    EXPECT_GT(v.bands()->height(), band->fontMetrics().height());
    EXPECT_EQ(Zones()->y(), v.bands()->height());
    EXPECT_EQ(GroupList()->y(), v.bands()->height());
    EXPECT_GE(Find<QWidget>("systemBox")->y(), v.bands()->height());
    // Every zone that is there shows the unknown state; the others stay.
    const std::vector<std::vector<std::string>> unknown = {
        {"    01", "ZONE 01:7", "ZONE 02:7", "ZONE 03:7", "ZONE 04:7", "ZONE 05:7", "ZONE 06:7",
         "ZONE 07:7", "ZONE 08:7"},
        {"    02", "ZONE 01:7", "ZONE 02:7", "ZONE 03:7", "ZONE 04:7", "ZONE 05:4", "ZONE 06:4",
         "ZONE 07:4", "ZONE 08:4"},
        kAllZonesIdle[2],
    };
    EXPECT_EQ(ZoneTable(), unknown);
    EXPECT_FALSE(Zones()->topLevelItem(0)->icon(2).isNull());

    // The host answers again: the view sees it by itself (its timer).
    Link(true);
    v.refreshBands();
    EXPECT_EQ(Band(BandKind::kLinkLost), nullptr);
    EXPECT_FALSE(v.bands()->isVisible());
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);
    EXPECT_EQ(Zones()->y(), 0);

    // Lost again, and told by the main window.
    Link(false, 1773480413 + 3600);
    v.notify(WM_LINK_STATE, 0);
    ASSERT_NE(Band(BandKind::kLinkLost), nullptr);
    EXPECT_TRUE(Band(BandKind::kLinkLost)->text().contains("10:26:53"));
    EXPECT_EQ(ZoneTable(), unknown);
}

TEST_F(CtlViewAlarmTest, NoLinkBandWhileNobodyIsLoggedIn) {
    session.logged_in = false;
    Link(false, 1773480413);
    CCtlView& v = View();
    EXPECT_FALSE(v.bands()->isVisible());
    EXPECT_EQ(ZoneTable(), kAllZonesIdle);
}

TEST_F(CtlViewAlarmTest, EmergencyBandThenBothBands) {
    SetFlags(kFlagFault);
    CCtlView& v = View();
    EXPECT_FALSE(v.bands()->isVisible());

    SetFlags(kFlagFault | kFlagEmergency);
    v.notify(WM_FLAGS_CHANGED, 0);
    QLabel* emergency = Band(BandKind::kEmergency);
    ASSERT_NE(emergency, nullptr);
    EXPECT_TRUE(emergency->isVisible());
    EXPECT_EQ(emergency->text(), "EMERGENCY");
    EXPECT_TRUE(emergency->font().bold());
    EXPECT_EQ(Painted(emergency), Qt(MakeBand(BandKind::kEmergency, "").background));
    const int one_band = v.bands()->height();
    EXPECT_GT(one_band, emergency->fontMetrics().height());
    EXPECT_EQ(Zones()->y(), one_band);

    // The link goes while the emergency band is up: both show, one under
    // the other, and the lists move down for both.
    session.logged_in = true;
    Link(false, 1);
    v.refreshBands();
    emergency = Band(BandKind::kEmergency);
    QLabel* link = Band(BandKind::kLinkLost);
    ASSERT_NE(emergency, nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(emergency->isVisible());
    EXPECT_TRUE(link->isVisible());
    EXPECT_GT(link->height(), 0);
    EXPECT_LT(emergency->y(), link->y());
    EXPECT_GT(v.bands()->height(), one_band);
    EXPECT_EQ(Zones()->y(), v.bands()->height());

    SetFlags(0);
    Link(true);
    v.notify(WM_STATUS_CHANGED, 0);
    EXPECT_FALSE(v.bands()->isVisible());
    EXPECT_EQ(Zones()->y(), 0);
}

TEST_F(CtlViewAlarmTest, ZoneThatPlaysWithALineFaultShowsBoth) {
    View();
    LineFault(1, 4);
    {
        auto lock = model.Lock();
        model.live.zones_on_air[0] = 0x0A;  // zones 2 and 4
        model.live.audio_source[0] = kSourceQavoMessage;
        model.live.zones_on_air[1] = 0x08;  // zone 4
        model.live.audio_source[1] = 0x26;
    }
    LineFault(2, 4);
    view->notify(WM_STATUS_CHANGED, 0);
    EXPECT_EQ(ZoneTable()[0][2], "ZONE 02:2");
    EXPECT_EQ(ZoneTable()[0][4], "ZONE 04:6");
    EXPECT_EQ(ZoneTable()[1][4], "ZONE 04:5");
}

// An editor's "OK" that is not sent yet changes the working image only: the
// hosts and zones the host was confirmed with stay in the list.
TEST_F(CtlViewAlarmTest, HostsAreTheConfirmedOnes) {
    View();
    LineFault(3, 1);
    {
        auto lock = model.Lock();
        model.image.Set(fields::host_count, 1);
        model.image.Set(fields::zone_work_enable, 0x00, 1);
        model.live.zone_lines[2] = {};
    }
    LineFault(2, 2);
    view->notify(WM_STATUS_CHANGED, 0);
    ASSERT_EQ(ZoneTable().size(), 3u);
    EXPECT_EQ(ZoneTable()[1][2], "ZONE 02:3");
}

// On the view areas a 1280x800 and a 1366x768 screen leave beside the
// navigation pane, all eight zones of every host of a full system are in
// sight: no scrolling sideways, no row cut off.
TEST_F(CtlViewAlarmTest, EveryZoneOfEveryHostIsInSight) {
    Hosts(kMaxHosts);
    LineFault(3, 8);
    for (QSize size : {QSize(1016, 705), QSize(1102, 673)}) {
        SCOPED_TRACE(size.width());
        View(size);
        ZoneList* zones = Zones();
        ASSERT_EQ(zones->topLevelItemCount(), static_cast<int>(kMaxHosts));
        EXPECT_FALSE(zones->horizontalScrollBar()->isVisible());
        const QRect seen = zones->viewport()->rect();
        for (int row = 0; row < zones->topLevelItemCount(); ++row) {
            for (int c = kFirstZoneColumn; c < kZoneColumnCount; ++c)
                EXPECT_TRUE(seen.contains(CellRect(row, c))) << row << "/" << c;
        }
        EXPECT_EQ(ZoneTable()[2][8], "ZONE 08:3");
        EXPECT_EQ(Note(), "");
    }
}

TEST_F(CtlViewAlarmTest, FaultsOutOfSightAreCountedOnScrollAndOnStatus) {
    Hosts(kMaxHosts);
    LineFault(18, 2);
    LineFault(20, 8);
    CCtlView& v = View(QSize(1016, 360));
    ZoneList* zones = Zones();
    EXPECT_EQ(Note(), "2 hosts with faults out of sight below");
    // The note sits under the list, which leaves it the room.
    QWidget* note = v.outOfSightNote();
    EXPECT_EQ(note->geometry().top(), zones->geometry().bottom() + 1);
    EXPECT_EQ(note->geometry().left(), zones->geometry().left());
    EXPECT_LE(note->geometry().bottom(), v.height() - 1);

    zones->verticalScrollBar()->setValue(zones->verticalScrollBar()->maximum());
    EXPECT_EQ(Note(), "");

    // A status change keeps the place in the list and counts again (host 18
    // stays in sight above the note).
    const int place = zones->verticalScrollBar()->value();
    LineFault(1, 1);
    LineFault(2, 5);
    LineFault(20, 8, false);
    v.notify(WM_STATUS_CHANGED, 0);
    EXPECT_EQ(zones->verticalScrollBar()->value(), place);
    EXPECT_EQ(Note(), "2 hosts with faults out of sight above");

    zones->verticalScrollBar()->setValue(0);
    EXPECT_EQ(Note(), "1 host with faults out of sight below");
    LineFault(18, 2, false);
    v.notify(WM_STATUS_CHANGED, 0);
    EXPECT_EQ(Note(), "");
    EXPECT_FALSE(note->isVisible());
}

}  // namespace
}  // namespace qavo
