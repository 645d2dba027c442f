/*
 * Builds a control view over a fixed three-host, three-group system and drives its lists with
 * synthetic mouse events. The constructor fills the shared model's parameter image under the model
 * lock and derives the confirmed equipment from it, so every view that View() builds later reads
 * the same system. SetFlags changes only the live flags. The helpers find widgets by object name
 * and compute cell rectangles from the zone list's model. ZoneTable flattens the zone list into
 * strings so tests can compare it whole against kAllZonesIdle.
 */
#pragma once

// A control view over a small system, with the helpers that click its lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/user_session.h"
#include "console/ctl_view.h"
#include "console/zone_list.h"
#include "persistence/console_database.h"
#include "support/fake_file_picker.h"
#include "support/fake_prompter.h"
#include "support/fake_ui_bus.h"
#include "support/services_harness.h"
#include "widgets/shade_button.h"

namespace qavo {

// Three hosts (the third works no zone), three named groups.
inline void FillSmallSystem(ParamImage& image) {
    image.Set(fields::host_count, 3);
    image.Set(fields::group_count, 3);
    // Each work-enable mask has one bit per zone: 0xFF marks all eight zones of host 1 as worked,
    // 0x0F only zones 1 to 4 of host 2, and 0x00 none of host 3. This is why kAllZonesIdle shows
    // image 4 on those cells.
    image.Set(fields::zone_work_enable, 0xFF, 0);
    image.Set(fields::zone_work_enable, 0x0F, 1);
    image.Set(fields::zone_work_enable, 0x00, 2);
    // One zone mask per group and host. The first group takes zones 1 and 2 of host 1 (0x03), the
    // second takes zone 5 of host 1 (0x10) and zone 1 of host 2, and the third takes zone 8 of
    // host 3 (0x80).
    const uint8_t zones[3][3] = {{0x03, 0x00, 0x00}, {0x10, 0x01, 0x00}, {0x00, 0x00, 0x80}};
    const char* names[3] = {"Lobby", "Hall B", "Garage"};
    for (unsigned g = 0; g < 3; ++g) {
        for (unsigned h = 0; h < 3; ++h)
            image.Set(fields::group_zones, zones[g][h], g, h);
        uint8_t* p = image.Block(kGroupsBlock).data() + fields::group_name.At(g);
        // The field is zeroed first and the name is copied without its terminator, so shorter
        // names end in zero padding up to kNameSize.
        std::memset(p, 0, kNameSize);
        std::memcpy(p, names[g], std::strlen(names[g]));
    }
}

class CtlViewTest : public ::testing::Test, protected testing::ServicesHarness {
  protected:
    CtlViewTest() {
        auto lock = model.Lock();
        FillSmallSystem(model.image);
        // Derived only after the image is filled, so it reflects the three hosts set above.
        model.confirmed = ConfirmedEquipment::Of(model.image);
    }

    void SetFlags(uint8_t flags) {
        auto lock = model.Lock();
        model.live.system_flags = flags;
    }

    CCtlView& View(QSize size = {1280, 720}) {
        // Each call destroys the previous view through the unique_ptr, so a test can build a fresh
        // view after SetFlags. Showing and activating it and processing events lets layout and
        // focus settle before any click.
        view = std::make_unique<CCtlView>(services);
        view->resize(size);
        view->show();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
        return *view;
    }

    template <typename T>
    T* Find(const char* name) {
        T* widget = view->findChild<T*>(name);
        // A missing widget is reported with its name, but nullptr is still returned, so callers
        // that use the result must check it.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QTreeWidget* GroupList() { return Find<QTreeWidget>("groupList"); }
    ZoneList* Zones() { return Find<ZoneList>("zoneList"); }
    ShadeButton* Button(const char* name) { return Find<ShadeButton>(name); }

    void ClickGroup(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTreeWidget* list = GroupList();
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, r.center());
    }
    QRect CellRect(int row, int column) {
        return Zones()->visualRect(Zones()->model()->index(row, column));
    }
    void ClickZoneList(QPoint at) {
        QTest::mouseClick(Zones()->viewport(), Qt::LeftButton, {}, at);
    }
    void DoubleClick(QWidget* viewport, QPoint at) {
        // Sends only a double-click event and then a release straight to the viewport, with no
        // press before them. Tests that need the first click of a double click make it separately.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &dbl);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(viewport, &release);
    }

    // The rows of the zone list: host text, then "text:image" per filled cell.
    std::vector<std::vector<std::string>> ZoneTable() {
        std::vector<std::vector<std::string>> table;
        ZoneList* list = Zones();
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = list->topLevelItem(r);
            std::vector<std::string> row{item->text(1).toStdString()};
            // Only zone columns are read and empty cells are skipped, so a group view yields short
            // rows such as {"    01", "ZONE 05:0"}.
            for (int c = kFirstZoneColumn; c < kZoneColumnCount; ++c) {
                if (item->text(c).isEmpty()) continue;
                row.push_back(item->text(c).toStdString() + ":" +
                              std::to_string(item->data(c, ZoneList::kImageRole).toInt()));
            }
            table.push_back(row);
        }
        return table;
    }

    std::unique_ptr<CCtlView> view;
};

// Every zone cell of the three hosts shows image 0 where its work-enable bit is set and image 4
// where it is clear. This is the table expected when no group is selected and nothing is live.
inline const std::vector<std::vector<std::string>> kAllZonesIdle = {
    {"    01", "ZONE 01:0", "ZONE 02:0", "ZONE 03:0", "ZONE 04:0", "ZONE 05:0", "ZONE 06:0",
     "ZONE 07:0", "ZONE 08:0"},
    {"    02", "ZONE 01:0", "ZONE 02:0", "ZONE 03:0", "ZONE 04:0", "ZONE 05:4", "ZONE 06:4",
     "ZONE 07:4", "ZONE 08:4"},
    {"    03", "ZONE 01:4", "ZONE 02:4", "ZONE 03:4", "ZONE 04:4", "ZONE 05:4", "ZONE 06:4",
     "ZONE 07:4", "ZONE 08:4"},
};

}  // namespace qavo
