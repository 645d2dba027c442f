/*
 * Builds the control view's widgets and keeps them in step with the shared model: each read of the
 * model happens under its lock and goes to the widget-free functions of control_logic, and the
 * results are put on the widgets after the lock is released. Clicks in the group list and presses
 * of the audio buttons go through ControlPanel, whose result says whether to clear the group
 * selection, show a message, queue a job and go back to all zones. Three one-second timers blink
 * the two lamps and poll the bands, and notify refreshes the dots, the zone list and the bands on
 * model messages. A change in the bands or the out-of-sight note leads to layoutControls, which
 * places every child through ComputeControlLayout.
 */
#include "console/ctl_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/user_session.h"
#include "console/band_stack.h"
#include "console/zone_list.h"
#include "ui/report_list.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// One period serves both lamps' blink and the bands' poll.
constexpr int kLampPeriodMs = 1000;
const QColor kViewGrey(153, 153, 153);

QIcon Picture(const char* name) {
    // Pictures come from the Qt resource tree, as SVG files under :/console.
    return QIcon(QStringLiteral(":/console/%1.svg").arg(name));
}

void SetGeometry(QWidget* widget, const Rect& r) {
    widget->setGeometry(r.x, r.y, r.w, r.h);
}

// "01 Lobby, 03 Floor 2": the groups at `rows`, as the list shows them
// (its first column holds no text).
std::string GroupNames(const ReportList* list, std::span<const unsigned> rows) {
    std::string text;
    for (unsigned row : rows) {
        // Rows that no longer exist are skipped; columns 1 and 2 are trimmed of their padding, so
        // a row with id "      01" and name Lobby gives "01 Lobby".
        const QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(row));
        if (!item) continue;
        if (!text.empty()) text += ", ";
        text += (item->text(1).trimmed() + " " + item->text(2).trimmed()).toStdString();
    }
    return text;
}

std::vector<unsigned> Selected(const ReportList* list) {
    // Turns the list's selection into the vector that ControlPanel takes as a span.
    const QList<unsigned> rows = list->selectedRows();
    return {rows.begin(), rows.end()};
}

}  // namespace

QColor DotColour(StateDot dot) {
    switch (dot) {
        case StateDot::kGreen:
            return {20, 200, 20};
        case StateDot::kRed:
            return {230, 20, 20};
        case StateDot::kYellow:
            return {255, 215, 0};
        case StateDot::kGrey:
            break;
    }
    // Grey, and any value outside the enum, fall through to mid grey.
    return {150, 150, 150};
}

// Creates every child and wires the signals, then reads the model once for the starting zone list
// and lamps before the timers start; the layout comes last, once every widget exists.
CCtlView::CCtlView(ConsoleServices& services, QWidget* parent)
    : ConsoleView(parent), services_(services) {
    setObjectName("controlView");
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The grey background and white text come from the palette; auto-fill makes the grey get
    // painted.
    pal.setColor(QPalette::Window, kViewGrey);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    group_list_ = new ReportList(this);
    group_list_->setObjectName("groupList");
    group_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Column 0 is empty and zero wide; ids and names sit in columns 1 and 2, which GroupNames and
    // refreshGroupNames read.
    group_list_->setColumns({"", kGroupIdHeader, kGroupNameHeader},
                            {0, kGroupIdColumnWidth, kGroupNameColumnWidth});
    group_list_->setFitColumns({2}, kGroupNameColumnWidth,
                               group_list_->fontMetrics().averageCharWidth() * 12 + 12);
    zone_list_ = new ZoneList(this);
    zone_list_->setObjectName("zoneList");
    bands_ = new BandStack(this);
    bands_->setObjectName("controlBands");
    // A second stack, placed under the zone list, carries the note of faults out of sight.
    note_ = new BandStack(this);
    note_->setObjectName("outOfSightNote");

    system_box_ = makeBox("systemBox", "SYSTEM ");
    emergency_lamp_ = makeLamp("emergencyLamp");
    emergency_label_ = makeLampLabel("EMERGENCY");
    fault_lamp_ = makeLamp("faultLamp");
    fault_label_ = makeLampLabel("FAULT");
    ack_reset_ = makeButton("ackResetButton", "ACK / RESET", QColor(55, 55, 255));
    message_box_ = makeBox("messageBox", "QAVO MESSAGE");
    qavo_ = makeButton("qavoButton", "QAVO", QColor(255, 55, 55));
    alert_ = makeButton("alertButton", "ALERT", QColor(255, 255, 100));
    line_box_ = makeBox("lineBox", "LINE INPUT AUDIO");
    for (int n = 1; n <= 6; ++n) {
        // Object names line1Button to line6Button; the byte array keeps the name alive while
        // makeButton reads it.
        const QByteArray name = QStringLiteral("line%1Button").arg(n).toLatin1();
        lines_[n - 1] =
            makeButton(name.constData(), QString::asprintf("LINE %.2d", n), QColor(55, 255, 55));
        connect(lines_[n - 1], &QPushButton::clicked, this,
                [this, n] { pressAudioButton(LineButton(n)); });
    }
    function_box_ = makeBox("functionBox", "FUNCTION CONTROL");
    all_zones_ = makeButton("allZonesButton", "ALL ZONES", QColor(55, 255, 255));
    off_ = makeButton("offButton", "OFF", QColor(255, 102, 0));
    all_zones_->setIcon(Picture("all_zones"));
    ack_reset_->setIcon(Picture("ack_reset"));
    off_->setIcon(Picture("off"));
    // The boxes lie under their buttons.
    for (QGroupBox* box : {system_box_, message_box_, line_box_, function_box_})
        box->lower();

    connect(qavo_, &QPushButton::clicked, this, [this] { pressAudioButton(AudioButton::kQavo); });
    connect(alert_, &QPushButton::clicked, this, [this] { pressAudioButton(AudioButton::kAlert); });
    connect(off_, &QPushButton::clicked, this, [this] { pressAudioButton(AudioButton::kOff); });
    connect(all_zones_, &QPushButton::clicked, this, &CCtlView::pressAllZones);
    connect(ack_reset_, &QPushButton::clicked, this, &CCtlView::pressAckReset);
    connect(group_list_, &ReportList::clickedAt, this,
            [this](int row, int) { groupListClicked(row); });
    // A double click anywhere in the group list closes any open cell button.
    connect(group_list_, &ReportList::doubleClickedAnywhere, zone_list_,
            &ZoneList::closeCellButton);
    connect(zone_list_, &ZoneList::cellCommand, this,
            [this](int row, int column) { pressCell(row, column); });
    // Each sightChanged from the zone list counts its faults out of sight again and may resize the
    // note.
    connect(zone_list_, &ZoneList::sightChanged, this, &CCtlView::refreshOutOfSight);

    menu_ = new QMenu(this);
    menu_->setObjectName("controlMenu");
    QAction* reflash_action = menu_->addAction("Reflash");
    reflash_action->setObjectName("reflashAction");
    connect(reflash_action, &QAction::triggered, this, &CCtlView::reflash);

    zone_list_->setImages({Picture("cell_idle"), Picture("cell_on_air"),
                           Picture("cell_on_air_message"), Picture("cell_line_fault"),
                           Picture("cell_not_installed"), Picture("cell_on_air_line_fault"),
                           Picture("cell_on_air_message_line_fault"), Picture("cell_unknown")});
    lamp_red_ = Picture("lamp_red");
    lamp_yellow_ = Picture("lamp_yellow");
    lamp_dark_ = Picture("lamp_dark");

    fillGroupList();
    uint8_t flags;
    {
        auto lock = services_.model.Lock();
        // The panel starts in the all-zones view; the flags are copied out so that the lamps are
        // drawn after the lock is released.
        panel_.ShowAllZones(services_.model.image);
        flags = services_.model.live.system_flags;
    }
    rebuildZoneList();
    // Each lamp starts lit when its flag is set.
    showLamp(emergency_lamp_, EmergencyLampLitAtStart(flags), lamp_red_);
    showLamp(fault_lamp_, FaultLampLitAtStart(flags), lamp_yellow_);

    fault_timer_ = new QTimer(this);
    emergency_timer_ = new QTimer(this);
    connect(fault_timer_, &QTimer::timeout, this, &CCtlView::tickFaultLamp);
    connect(emergency_timer_, &QTimer::timeout, this, &CCtlView::tickEmergencyLamp);
    fault_timer_->start(kLampPeriodMs);
    emergency_timer_->start(kLampPeriodMs);
    // The main window tells no view when the link comes or goes: the bands
    // look for themselves.
    band_timer_ = new QTimer(this);
    connect(band_timer_, &QTimer::timeout, this, &CCtlView::refreshBands);
    band_timer_->start(kLampPeriodMs);

    // Dots, bands and layout are settled before the view is first shown.
    refreshDots();
    refreshBands();
    layoutControls();
}

CCtlView::~CCtlView() {
    // Closes any open cell button before the children are destroyed.
    zone_list_->closeCellButton();
}

ShadeButton* CCtlView::makeButton(const char* name, const QString& text, QColor tint) {
    // Every button gets a 24-pixel icon size, whether or not it is given an icon.
    auto* button = new ShadeButton(text, this);
    button->setObjectName(name);
    button->setTint(tint);
    button->setIconSize(QSize(24, 24));
    return button;
}

QGroupBox* CCtlView::makeBox(const char* name, const QString& title) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(name);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

QLabel* CCtlView::makeLamp(const char* name) {
    auto* lamp = new QLabel(this);
    lamp->setObjectName(name);
    lamp->setAlignment(Qt::AlignCenter);
    return lamp;
}

QLabel* CCtlView::makeLampLabel(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

std::vector<GroupRow> CCtlView::readGroupRows() const {
    // The code page is fetched before the lock is taken, so only the building of the rows runs
    // under the lock.
    const CodePage code_page = services_.code_page();
    auto lock = services_.model.Lock();
    return BuildGroupRows(services_.model.image, code_page);
}

void CCtlView::fillGroupList() {
    QList<QTreeWidgetItem*> items;
    for (const GroupRow& row : readGroupRows()) {
        auto* item = new QTreeWidgetItem;
        item->setText(1, QString::fromStdString(row.id_text));
        item->setText(2, QString::fromStdString(row.name));
        items.append(item);
    }
    // Adds all rows in one call; after this, refreshGroupNames changes only their names.
    group_list_->addTopLevelItems(items);
}

void CCtlView::refreshGroupNames() {
    const std::vector<GroupRow> rows = readGroupRows();
    // The rows stay, with their selection; only the names are read again.
    const int count = std::min(group_list_->topLevelItemCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < count; ++r)
        group_list_->topLevelItem(r)->setText(2, QString::fromStdString(rows[r].name));
}

void CCtlView::rebuildZoneList() {
    std::vector<ZoneRow> rows;
    bool link_lost;
    {
        auto lock = services_.model.Lock();
        const SystemModel& m = services_.model;
        // The link state and the rows come from one lock, so the rows match the state recorded
        // below.
        link_lost = LinkLost(services_.session.logged_in, m.live.link_up);
        rows = BuildZoneRows(m.confirmed, m.live, panel_.shown_zones(), panel_.group_view(),
                             link_lost);
    }
    // built_link_lost_ records which state the list shows, so refreshBands can rebuild it when the
    // link changes without any notify.
    built_link_lost_ = link_lost;
    zone_list_->setRows(rows);
}

void CCtlView::refreshBands() {
    std::vector<Band> bands;
    bool link_lost;
    {
        auto lock = services_.model.Lock();
        const LiveStatus& live = services_.model.live;
        const bool logged_in = services_.session.logged_in;
        bands = ControlBands(live.system_flags, logged_in, live.link_up, live.link_lost_at);
        link_lost = LinkLost(logged_in, live.link_up);
    }
    // The bands' timer thus also switches the zone list to or from the unknown images once the
    // link state changes.
    if (link_lost != built_link_lost_) rebuildZoneList();
    // The layout is redone only when the bands changed, since setBands returns false for the same
    // list.
    if (bands_->setBands(bands)) layoutControls();
}

void CCtlView::refreshOutOfSight() {
    // Counts the faults out of sight as the zone list lies now; an empty text gives no band, so
    // the note hides.
    const std::string text = OutOfSightText(zone_list_->faultsOutOfSight());
    std::vector<Band> note;
    if (!text.empty()) note.push_back(MakeBand(BandKind::kOutOfSight, text));
    if (note_->setBands(note)) layoutControls();
}

void CCtlView::refreshDots() {
    ButtonDots dots;
    {
        auto lock = services_.model.Lock();
        dots = ComputeButtonDots(services_.model.live);
    }
    // Only QAVO, ALERT and the six LINE buttons get a dot.
    qavo_->setDot(DotColour(dots.qavo));
    alert_->setDot(DotColour(dots.alert));
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->setDot(DotColour(dots.lines[i]));
}

void CCtlView::showLamp(QLabel* lamp, bool lit, const QIcon& lit_icon) {
    // The pixmap side is 2 pixels under the lamp's smaller side, but at least 8: a 27 x 27 lamp
    // gets 25, and a lamp not yet placed gets 8 if it is that small.
    const int side = std::max(std::min(lamp->width(), lamp->height()) - 2, 8);
    lamp->setPixmap((lit ? lit_icon : lamp_dark_).pixmap(QSize(side, side), devicePixelRatioF()));
    // The "lit" property keeps the phase with the lamp, so placeControls can redraw it at a new
    // size.
    lamp->setProperty("lit", lit);
}

void CCtlView::notify(WindowMessage message, intptr_t) {
    switch (message) {
        // Source changes touch only the dots; flag or status changes rebuild the zone list and
        // check the bands; a change of link state only checks the bands. The message's parameter
        // is not read.
        case WM_SOURCES_CHANGED:
            refreshDots();
            break;
        case WM_FLAGS_CHANGED:
        case WM_STATUS_CHANGED:
            rebuildZoneList();
            refreshBands();
            break;
        case WM_LINK_STATE:
            refreshBands();
            break;
        default:
            break;
    }
}

void CCtlView::tickFaultLamp() {
    uint8_t flags;
    {
        auto lock = services_.model.Lock();
        flags = services_.model.live.system_flags;
    }
    // Each tick reads the flags afresh, so a lamp follows a change of flags within one period.
    fault_lamp_lit_ = NextFaultLamp(fault_lamp_lit_, flags);
    showLamp(fault_lamp_, fault_lamp_lit_, lamp_yellow_);
}

void CCtlView::tickEmergencyLamp() {
    uint8_t flags;
    {
        auto lock = services_.model.Lock();
        flags = services_.model.live.system_flags;
    }
    emergency_lamp_lit_ = NextEmergencyLamp(emergency_lamp_lit_, flags);
    showLamp(emergency_lamp_, emergency_lamp_lit_, lamp_red_);
}

void CCtlView::reflash() {
    services_.jobs.Queue(ReflashJob());
}

void CCtlView::groupListClicked(int row) {
    // The cell button is closed first, since the click may rebuild the rows under it.
    zone_list_->closeCellButton();
    const std::vector<unsigned> selected = Selected(group_list_);
    bool rebuild;
    {
        auto lock = services_.model.Lock();
        // The selection is read after the click, so it already holds the clicked row's new state.
        rebuild = panel_.ClickGroupList(services_.model.image, row, selected);
    }
    if (rebuild) rebuildZoneList();
}

void CCtlView::pressAudioButton(AudioButton button) {
    const std::vector<unsigned> selected = Selected(group_list_);
    ButtonResult result;
    {
        auto lock = services_.model.Lock();
        result = panel_.Press(button, services_.model.image, services_.model.live.system_flags,
                              selected);
    }
    // The journal names come from `selected`, taken before the selection is cleared; the row
    // indices still name the same items.
    if (result.deselect_groups) group_list_->clearSelection();
    if (result.message) services_.prompter.Ask(*result.message);
    if (result.job) QueueCommand(services_, *result.job, GroupNames(group_list_, selected));
    if (result.all_zones_view) {
        // Back in all zones, focus returns to the group list.
        rebuildZoneList();
        group_list_->setFocus();
    }
}

void CCtlView::pressCell(int row, int column) {
    // The journal names the cell as the list shows it: its host and text.
    QStringList shown;
    if (const QTreeWidgetItem* item = zone_list_->topLevelItem(row)) {
        // Column 0 holds the host's text and `column` the cell's; blank texts are skipped and the
        // rest joined with a space, and a row that does not exist gives an empty name.
        for (int c : {0, column}) {
            if (!item->text(c).trimmed().isEmpty()) shown << item->text(c).trimmed();
        }
    }
    QueueCommand(services_, CellCommandJob(row, column), shown.join(' ').toStdString());
}

void CCtlView::pressAllZones() {
    // Selects every group unless all are selected, in which case it clears them; either way the
    // zone list goes back to all zones.
    const size_t selected = group_list_->selectedRows().size();
    const auto rows = static_cast<size_t>(group_list_->topLevelItemCount());
    if (AllZonesToggle(selected, rows) == AllZonesAction::kSelectAll) {
        group_list_->selectAll();
    } else {
        group_list_->clearSelection();
    }
    {
        auto lock = services_.model.Lock();
        panel_.ShowAllZones(services_.model.image);
    }
    rebuildZoneList();
    group_list_->setFocus();
}

void CCtlView::pressAckReset() {
    uint8_t flags;
    {
        auto lock = services_.model.Lock();
        flags = services_.model.live.system_flags;
    }
    // Only a fault that is present and not yet acknowledged sends WM_ACK_RESET to the main window;
    // otherwise the press does nothing.
    if (AckResetAllowed(flags)) services_.send_to_main(WM_ACK_RESET, 0);
}

void CCtlView::resizeEvent(QResizeEvent* event) {
    ConsoleView::resizeEvent(event);
    layoutControls();
}

void CCtlView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click anywhere in the view opens the menu with Reflash.
    menu_->popup(event->globalPos());
    event->accept();
}

void CCtlView::layoutControls() {
    // Placing the zone list may show or hide the note under it, which asks
    // for the layout again; that is done here, after this pass. The note
    // only ever stays or grows a list shorter, so a second pass settles it.
    if (laying_out_) {
        relayout_ = true;
        return;
    }
    laying_out_ = true;
    // The loop stops after a pass that asks for no further layout, and after three passes at most.
    for (int pass = 0; pass < 3; ++pass) {
        relayout_ = false;
        placeControls();
        if (!relayout_) break;
    }
    laying_out_ = false;
}

void CCtlView::placeControls() {
    // The bands' height at the full width comes first, since it moves everything else down.
    const int band_height = bands_->heightFor(width());
    // A first layout without the note serves only to learn the zone list's width, which the note's
    // height depends on when its text wraps; the second layout leaves that height under the list.
    // A width of 1000 gives the note 586 pixels.
    const int zone_width = ComputeControlLayout(width(), height(), band_height).zone_list.w;
    const ControlLayout l =
        ComputeControlLayout(width(), height(), band_height, note_->heightFor(zone_width));
    // The bands span the whole width at the top, above the right-hand column too.
    bands_->setGeometry(0, 0, width(), band_height);
    SetGeometry(system_box_, l.system_box);
    SetGeometry(emergency_lamp_, l.emergency_lamp);
    SetGeometry(emergency_label_, l.emergency_label);
    SetGeometry(fault_lamp_, l.fault_lamp);
    SetGeometry(fault_label_, l.fault_label);
    SetGeometry(ack_reset_, l.ack_reset);
    SetGeometry(message_box_, l.message_box);
    SetGeometry(qavo_, l.qavo);
    SetGeometry(alert_, l.alert);
    SetGeometry(line_box_, l.line_box);
    for (size_t i = 0; i < lines_.size(); ++i)
        SetGeometry(lines_[i], l.lines[i]);
    SetGeometry(function_box_, l.function_box);
    SetGeometry(all_zones_, l.all_zones);
    SetGeometry(off_, l.off);
    SetGeometry(group_list_, l.group_list);
    SetGeometry(zone_list_, l.zone_list);
    SetGeometry(note_, l.out_of_sight);
    // The lamps' pictures follow their size.
    showLamp(emergency_lamp_, emergency_lamp_->property("lit").toBool(), lamp_red_);
    showLamp(fault_lamp_, fault_lamp_->property("lit").toBool(), lamp_yellow_);
}

}  // namespace qavo
