/*
 * Makes the control view's decisions without widgets: it turns live status and the parameter image
 * into zone masks, list rows and cell images, decides what an audio button sends or says, steps
 * the lamps' blink and places every control in a client area. ControlPanel holds the only state:
 * the zones shown, the last clicked group row and the last audio request, whose zone mask a LINE
 * button pressed with no group selected sends again. The free functions keep no state; the ones
 * that read the image or live status want the caller to hold whatever lock guards them.
 */
#include "console/control_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text_format.h"

#include "link/frame.h"

namespace qavo {
namespace {

// Zone z is bit z, so zone 3, shown as ZONE 04, is bit 3.
bool ZoneBit(uint8_t mask, unsigned zone) {
    return (mask >> zone) & 1u;
}

}  // namespace

CellImage ZoneCellImage(const LiveStatus& live, unsigned host, unsigned zone, uint8_t present) {
    // A host or zone out of range, or a zone missing from `present`, shows as not installed before
    // any live byte is read.
    if (host >= kMaxHosts || zone >= kZonesPerHost || !ZoneBit(present, zone)) {
        return kCellNotInstalled;
    }
    // Two zones share a byte of zone_lines, the even zone in the low nibble and the odd one in the
    // high: zone 5 reads byte 2 shifted right by 4. Any non-zero nibble counts as a line fault.
    const uint8_t byte = live.zone_lines[host][zone / 2];
    const uint8_t nibble = (zone % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    const bool line_fault = nibble != 0;
    if (ZoneBit(live.zones_on_air[host], zone)) {
        // The host has a single audio source, so it decides between the message dot and the plain
        // on-air dot for every zone of that host that is on air.
        const uint8_t source = live.audio_source[host];
        const bool message = source == kSourceQavoMessage || source == kSourceAlertMessage;
        if (message) return line_fault ? kCellOnAirMessageLineFault : kCellOnAirMessage;
        return line_fault ? kCellOnAirLineFault : kCellOnAir;
    }
    return line_fault ? kCellLineFault : kCellIdle;
}

bool CellShowsFault(CellImage image) {
    return image == kCellLineFault || image == kCellOnAirLineFault ||
           image == kCellOnAirMessageLineFault;
}

// One byte per host from zone_work_enable, up to the bounded host count; the bytes of later hosts
// stay 0.
ZoneMask AllZonesSelection(const ParamImage& image) {
    ZoneMask mask{};
    for (unsigned h = 0; h < image.BoundedHostCount(); ++h) {
        mask[h] = static_cast<uint8_t>(image.Get(fields::zone_work_enable, h));
    }
    return mask;
}

// The groups' masks are ORed host by host: group 0 with 0x03 for host 0 and group 1 with 0x06 give
// 0x07 for host 0.
ZoneMask GroupSelection(const ParamImage& image, std::span<const unsigned> groups) {
    ZoneMask mask{};
    for (unsigned g : groups) {
        if (g >= image.BoundedGroupCount()) continue;
        for (unsigned h = 0; h < image.BoundedHostCount(); ++h) {
            mask[h] |= static_cast<uint8_t>(image.Get(fields::group_zones, g, h));
        }
    }
    return mask;
}

std::vector<GroupRow> BuildGroupRows(const ParamImage& image, const CodePage& code_page) {
    std::vector<GroupRow> rows;
    // Each name is read straight out of the groups block at its own field offset and decoded with
    // the given code page.
    const auto names = image.Block(kGroupsBlock);
    for (unsigned g = 0; g < image.BoundedGroupCount(); ++g) {
        // The text is at most 12 bytes: the 13th byte is not part of it.
        const auto name = names.subspan(fields::group_name.At(g), kNameSize - 1);
        // Ids are 1-based and zero-padded, so group 0 shows as "      01".
        rows.push_back({Format("      %.2d", g + 1), code_page.DecodeName(name)});
    }
    return rows;
}

std::vector<ZoneRow> BuildZoneRows(const ConfirmedEquipment& confirmed, const LiveStatus& live,
                                   const ZoneMask& shown, bool group_view, bool link_lost) {
    std::vector<ZoneRow> rows;
    // The host count comes from the confirmed equipment, capped at kMaxHosts.
    const unsigned hosts = std::min(confirmed.hosts, kMaxHosts);
    for (unsigned h = 0; h < hosts; ++h) {
        // In a group view a host with no shown zone gets no row and a zone that is not shown gets
        // no cell, so the cells after it move left.
        if (group_view && shown[h] == 0) continue;
        ZoneRow row{h, Format("    %.2d", h + 1), {}};
        const uint8_t present = confirmed.zone_work_enable[h];
        for (unsigned z = 0; z < kZonesPerHost; ++z) {
            if (group_view && !ZoneBit(shown[h], z)) continue;
            CellImage image = ZoneCellImage(live, h, z, present);
            // While the link is lost, every installed zone shows the unknown image; zones that are
            // not installed keep their sign.
            if (link_lost && image != kCellNotInstalled) image = kCellUnknown;
            row.cells.push_back({z, Format("ZONE %.2d", z + 1), image});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool RowShowsFault(const ZoneRow& row) {
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [](const ZoneCell& cell) { return CellShowsFault(cell.image); });
}

std::vector<std::string> ZoneCellShortTexts(unsigned zone) {
    return {Format("Z%.2d", zone + 1), Format("%.2d", zone + 1)};
}

// Widths {70, 40, 28} with room 35 give index 2, and with room 50 index 1; with room 20 none fits
// and the last, 2, is still returned. An empty list gives 0.
size_t FirstThatFits(std::span<const int> widths, int room) {
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] <= room) return i;
    }
    return widths.empty() ? 0 : widths.size() - 1;
}

// A fault row cut off at the top counts above; one that starts in view but ends at or past
// `height` counts below; a row cut at both ends counts only above. Rows wholly in view are not
// counted.
OutOfSight FaultsOutOfSight(std::span<const RowPlace> rows, int height) {
    OutOfSight out;
    for (const RowPlace& row : rows) {
        if (!row.fault) continue;
        if (row.top < 0) {
            ++out.above;
        } else if (row.bottom >= height) {
            ++out.below;
        }
    }
    return out;
}

std::string OutOfSightText(const OutOfSight& out) {
    const auto hosts = [](unsigned n) {
        return std::to_string(n) + (n == 1 ? " host" : " hosts") + " with faults out of sight";
    };
    // {1, 3} gives "1 host with faults out of sight above, 3 below": only the first count is
    // spelled out with its hosts.
    if (out.above > 0 && out.below > 0) {
        return hosts(out.above) + " above, " + std::to_string(out.below) + " below";
    }
    if (out.above > 0) return hosts(out.above) + " above";
    if (out.below > 0) return hosts(out.below) + " below";
    return {};
}

std::vector<Band> ControlBands(uint8_t system_flags, bool logged_in, bool link_up,
                               long long link_lost_at) {
    std::vector<Band> bands;
    // Emergency comes first, then the lost link; either may be absent, so the list holds none, one
    // or two bands.
    if (auto emergency = EmergencyBand(system_flags)) bands.push_back(*emergency);
    if (auto link = LinkLostBand(logged_in, link_up, link_lost_at)) bands.push_back(*link);
    return bands;
}

AudioButton LineButton(int line) {
    return static_cast<AudioButton>(static_cast<int>(AudioButton::kLine1) + std::clamp(line, 1, 6) -
                                    1);
}

AllZonesAction AllZonesToggle(size_t selected_rows, size_t rows) {
    // The counts are only compared for equality: with no rows at all, 0 == 0 gives kDeselectAll.
    return selected_rows == rows ? AllZonesAction::kDeselectAll : AllZonesAction::kSelectAll;
}

bool AckResetAllowed(uint8_t system_flags) {
    return (system_flags & kFlagFault) && !(system_flags & kFlagFaultAcknowledged);
}

Job ReflashJob() {
    Job job;
    job.job_kind = JobKind::kSingle;
    job.job_op = READ_STATUS;
    job.job_param = 255;  // every host
    return job;
}

// The cell's list row and column go into the job's two parameters as they stand, with no
// translation to a host or a zone.
Job CellCommandJob(int row, int column) {
    Job job;
    job.job_kind = JobKind::kSingle;
    job.job_op = CELL_COMMAND;
    job.job_param = row;
    job.job_param2 = column;
    return job;
}

void ControlPanel::ShowAllZones(const ParamImage& image) {
    // -1 marks the all-zones view; group_view() tests for it.
    last_group_ = -1;
    shown_zones_ = AllZonesSelection(image);
}

bool ControlPanel::ClickGroupList(const ParamImage& image, int row,
                                  std::span<const unsigned> selected) {
    // A click on empty space changes nothing and returns false while rows are still selected;
    // otherwise the view falls back to all zones.
    if (row < 0) {
        if (!selected.empty()) return false;  // a group is still selected: stay
        ShowAllZones(image);
        return true;
    }
    // A click on a row records the row and asks for a rebuild. The shown zones change only when a
    // row is selected, so a click that deselects the last row keeps the old mask in the group
    // view.
    last_group_ = row;
    if (!selected.empty()) shown_zones_ = GroupSelection(image, selected);
    return true;
}

void ControlPanel::TakeSelection(const ParamImage& image, std::span<const unsigned> selected) {
    const ZoneMask mask = GroupSelection(image, selected);
    // The mask fills bytes 1 to 20; byte 0, the source, is left for the caller to set.
    std::copy(mask.begin(), mask.end(), audio_request_.begin() + 1);
}

// Builds from a copy of the stored request with `source` in byte 0; the stored request is not
// changed here.
Job ControlPanel::AudioJob(uint8_t source, int action) const {
    Job job;
    job.job_kind = JobKind::kAudioControl;
    job.job_op = AUDIO_CONTROL;
    job.job_param = action;
    job.audio_request = audio_request_;
    job.audio_request[0] = source;
    return job;
}

ButtonResult ControlPanel::Press(AudioButton button, const ParamImage& image, uint8_t system_flags,
                                 std::span<const unsigned> selected) {
    ButtonResult result;
    const bool groups = !selected.empty();
    // refuse sets only the message, so no job is made.
    const auto refuse = [&result](const char* text) {
        result.message = BoxRequest{text, kZonesControlCaption, BoxButtons::kOk, BoxIcon::kWarning};
    };
    const auto take = [&] {
        TakeSelection(image, selected);
        result.deselect_groups = true;
    };
    // send also stores the source in the kept request, so it stays with the mask that a later LINE
    // press with no group sends again.
    const auto send = [&](uint8_t source, int action) {
        audio_request_[0] = source;
        result.job = AudioJob(source, action);
    };

    switch (button) {
        case AudioButton::kQavo:
        case AudioButton::kAlert:
            if (!groups) {
                refuse(kSelectGroupText);
                return result;
            }
            // The selection is taken, and the groups cleared, before the emergency check: a
            // refusal for lack of emergency still replaces the stored mask and returns with
            // deselect_groups set and the view unchanged.
            take();
            if (!(system_flags & kFlagEmergency)) {
                refuse(kNotEmergencyText);
                return result;
            }
            send(button == AudioButton::kQavo ? kSourceQavoMessage : kSourceAlertMessage,
                 kAudioStart);
            break;
        case AudioButton::kOff:
            if (!groups) {
                refuse(kSelectGroupText);
                return result;
            }
            take();
            send(kSourceNone, kAudioStop);
            break;
        default: {
            const int line = static_cast<int>(button) - static_cast<int>(AudioButton::kLine1) + 1;
            if (groups) take();
            // With groups selected the new mask goes out with kAudioStart; without,
            // kAudioStartLine sends the mask of the last request again.
            send(static_cast<uint8_t>(kSourceLineBase + line),
                 groups ? kAudioStart : kAudioStartLine);
            if (!groups) return result;  // the view stays as it is
            break;
        }
    }
    // Each path that gets here has sent a job with a newly taken selection, so the view goes back
    // to all zones.
    ShowAllZones(image);
    result.all_zones_view = true;
    return result;
}

ButtonDots ComputeButtonDots(const LiveStatus& live) {
    // Only host 0's source decides the dots.
    const uint8_t source = live.audio_source[0];
    ButtonDots dots;
    for (int n = 1; n <= 6; ++n) {
        dots.lines[n - 1] = source == kSourceLineBase + n ? StateDot::kGreen : StateDot::kGrey;
    }
    // A message count of 0 shows yellow whatever plays; otherwise the QAVO dot is red and the
    // alert dot green while their message plays, and grey while it does not.
    if (live.qavo_message_count == 0) {
        dots.qavo = StateDot::kYellow;
    } else {
        dots.qavo = source == kSourceQavoMessage ? StateDot::kRed : StateDot::kGrey;
    }
    if (live.alert_message_count == 0) {
        dots.alert = StateDot::kYellow;
    } else {
        dots.alert = source == kSourceAlertMessage ? StateDot::kGreen : StateDot::kGrey;
    }
    return dots;
}

bool NextFaultLamp(bool lit, uint8_t system_flags) {
    // No fault: dark. An acknowledged fault: lit without blinking. An unacknowledged fault: the
    // lamp toggles on each tick.
    if (!(system_flags & kFlagFault)) return false;
    if (system_flags & kFlagFaultAcknowledged) return true;
    return !lit;
}

bool NextEmergencyLamp(bool lit, uint8_t system_flags) {
    // In emergency the lamp toggles; out of emergency a lit lamp goes dark on the next tick and a
    // dark one stays dark.
    return ((system_flags & kFlagEmergency) || lit) ? !lit : lit;
}

ControlLayout ComputeControlLayout(int width, int height, int bands, int note) {
    // The bands take the top of the area; everything else goes below them.
    const int offset = std::clamp(bands, 0, std::max(height, 0));
    height -= offset;
    // Below this the column is cut off rather than squeezed further.
    constexpr double kMinScale = 0.6;
    // For example, 700 pixels below the bands give (700 - 10) / 765, about 0.902; 400 pixels give
    // 390 / 765, about 0.51, which is raised to 0.6.
    const double scale = height >= kFullColumnHeight
                             ? 1.0
                             : std::max(kMinScale, static_cast<double>(std::max(height - 10, 0)) /
                                                       (kFullColumnHeight - 10));
    const auto v = [scale, offset](int value) {
        // v scales a design coordinate and moves it below the bands; at scale 0.902 and no bands,
        // v(8) is 7 and v(140) is 126.
        return offset + static_cast<int>(std::lround(value * scale));
    };
    // A control of the right-hand column, `from_right` pixels left of the
    // edge. Top and bottom are scaled alike, so what lay apart stays apart.
    const auto col = [&](int from_right, int top, int w, int h) {
        // The height is v(top + h) - v(top) rather than h scaled on its own, so rounding leaves no
        // gap or overlap between stacked controls; at 0.902 the system box starts at 7 and is 119
        // high.
        return Rect{width - from_right, v(top), w, v(top + h) - v(top)};
    };
    const auto lamp = [&](int top) {
        // Lamps are square, their side the scaled 30 design pixels, at a fixed 155 pixels from the
        // right edge.
        const int side = v(top + 30) - v(top);
        return Rect{width - 155, v(top), side, side};
    };

    ControlLayout l;
    l.system_box = col(180, 8, 170, 132);
    l.emergency_lamp = lamp(25);
    l.emergency_label = col(110, 33, 89, 22);
    l.fault_lamp = lamp(56);
    l.fault_label = col(110, 63, 89, 23);
    l.ack_reset = col(165, 90, 144, 40);
    l.message_box = col(180, 150, 170, 130);
    l.qavo = col(165, 175, 144, 40);
    l.alert = col(165, 225, 144, 40);
    l.line_box = col(180, 290, 170, 330);
    for (int i = 0; i < 6; ++i)
        l.lines[i] = col(165, 315 + 50 * i, 144, 40);
    l.function_box = col(180, 635, 172, 130);
    l.all_zones = col(165, 660, 144, 40);
    l.off = col(165, 710, 144, 40);

    // The group list takes about two ninths of the width: a width of 1000 gives 111 * 2 = 222.
    const int list_split = (width / 9) * 2;
    l.group_list = Rect{0, offset, list_split, height};
    // The 192 pixels of the right-hand column and the group list come off the zone list's width:
    // 1000 leaves 586, and a narrow area gives 0.
    const int zone_width = std::max(width - list_split - 192, 0);
    // The note is clamped to the height that is left, so the zone list's height never goes
    // negative; the note starts where the zone list ends.
    const int note_height = std::clamp(note, 0, height);
    l.zone_list = Rect{list_split, offset, zone_width, height - note_height};
    l.out_of_sight = Rect{list_split, l.zone_list.bottom(), zone_width, note_height};
    return l;
}

int FitColumnWidth(int preferred, int available, int minimum) {
    // The minimum wins over the others: preferred 160, available 100 and minimum 120 give 120.
    return std::max(minimum, std::min(preferred, available));
}

Rect CellButtonRect(const Rect& cell) {
    // A 102-pixel cell gives a 78-pixel button 24 pixels in; a cell narrower than 24 gives width
    // 0.
    return Rect{cell.x + kCellImageWidth, cell.y, std::max(cell.w - kCellImageWidth, 0), cell.h};
}

CellClick DecideCellClick(std::optional<CellRef> open, std::optional<CellRef> clicked,
                          bool shows_zone) {
    // While a button is open, a click either focuses it (the same cell) or closes it; nothing
    // opens on that same click.
    if (open) return clicked == open ? CellClick::kFocus : CellClick::kClose;
    if (!clicked || clicked->row < 0) return CellClick::kNothing;
    // Columns 2 up to but not including 10 hold zones; columns 0 and 1, header rows below 0 and
    // empty space do nothing.
    const bool zone_column =
        clicked->column >= kFirstZoneColumn && clicked->column < kZoneColumnCount;
    return zone_column && shows_zone ? CellClick::kOpen : CellClick::kNothing;
}

}  // namespace qavo
