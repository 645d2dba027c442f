/*
 * Builds the fire alarm dialog's widgets, passes each operator action to a FireModeLogic and then
 * redraws every control from that logic's view. Control flows one way: a widget's signal calls a
 * logic member, then showView() reads logic_->View() and pushes lists, edit texts, checks, zone
 * lines and cursor labels back into the widgets. The seven number edits are checked when they lose
 * focus (eventFilter, then checkEdit); a refusal shows a box and returns the focus to the edit the
 * logic names. The constructor and openEditor() both build a fresh logic from the model, so every
 * opening starts from the model's current block.
 */
#include "editors/fire_mode_cfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "editors/zone_sel.h"
#include "ui/editor_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// Time limit passed to SendFromEditor together with WM_WRITE_FIRE_ALARM when "Application" sends
// the stored block.
constexpr std::chrono::milliseconds kFireAlarmWriteLimit{10000};

// Maps an icon name from the logic's view to a standard style icon. Any name other than the three
// tested here gets the seek-forward icon; the logic's "play_count" is one such name.
QIcon PlayModeIcon(const QStyle* style, const std::string& name) {
    if (name == "all_repeat") return style->standardIcon(QStyle::SP_BrowserReload);
    if (name == "one_repeat") return style->standardIcon(QStyle::SP_MediaSkipForward);
    if (name == "play_time") return style->standardIcon(QStyle::SP_MediaPlay);
    return style->standardIcon(QStyle::SP_MediaSeekForward);
}

// One icon per name, in the same order, so icon i belongs to list entry i.
QList<QIcon> PlayModeIcons(const QStyle* style, const std::vector<std::string>& names) {
    QList<QIcon> icons;
    for (const std::string& name : names)
        icons.append(PlayModeIcon(style, name));
    return icons;
}

}  // namespace

// The order matters: the zone selection and every widget must exist before connectControls wires
// them, and logic_ must exist before showView dereferences it.
CFireModeCfg::CFireModeCfg(ConsoleServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("fireModeDialog");
    setWindowTitle(kFireModeCaption);
    setModal(true);
    SetEditorBackground(this);
    zone_sel_ = new CZoneSel(this);
    buildLayout();
    connectControls();
    logic_ = std::make_unique<FireModeLogic>(services_.model);
    showView();
}

CFireModeCfg::~CFireModeCfg() = default;

QComboBox* CFireModeCfg::addList(const char* object_name) {
    return MakeEditorList(object_name, this);
}

QCheckBox* CFireModeCfg::addCheck(const QString& text, const QString& object_name) {
    return MakeEditorCheck(text, object_name, this);
}

// Builds one number edit with its own up and down buttons in a margin-free row. All three widgets
// are stored at index `which`, the index connectControls and showView use. The edit gets this
// dialog as event filter, so losing the focus leads to checkEdit.
QWidget* CFireModeCfg::addSpinEdit(FireEdit which, const char* object_name) {
    const auto i = static_cast<size_t>(which);
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edits_[i] = new QLineEdit(holder);
    edits_[i]->setObjectName(object_name);
    edits_[i]->installEventFilter(this);
    spin_up_[i] = new QToolButton(holder);
    spin_up_[i]->setArrowType(Qt::UpArrow);
    spin_up_[i]->setObjectName(QString(object_name) + "Up");
    spin_down_[i] = new QToolButton(holder);
    spin_down_[i]->setArrowType(Qt::DownArrow);
    spin_down_[i]->setObjectName(QString(object_name) + "Down");
    row->addWidget(edits_[i], 1);
    row->addWidget(spin_up_[i]);
    row->addWidget(spin_down_[i]);
    return holder;
}

// Only creates and places widgets; their entries, texts and states come from the first showView
// after the logic exists.
void CFireModeCfg::buildLayout() {
    // Alarm mode  config
    auto* modes = new QGroupBox("Alarm mode  config", this);
    auto* m = new QGridLayout(modes);
    alarm_mode_ = addList("alarmModeList");
    play_mode_ = addList("playModeList");
    m->addWidget(MakeEditorCaption("Alarm mode:", modes), 0, 0);
    m->addWidget(alarm_mode_, 0, 1);
    m->addWidget(MakeEditorCaption("Play mode:", modes), 0, 2);
    m->addWidget(play_mode_, 0, 3);
    m->addWidget(MakeEditorCaption("Delay start time ( 0 ~ 300S ):", modes), 1, 0);
    m->addWidget(addSpinEdit(FireEdit::kDelay, "delayEdit"), 1, 1);
    m->addWidget(MakeEditorCaption("+ ( 0 ~ 4 ):", modes), 1, 2);
    m->addWidget(addSpinEdit(FireEdit::kPlus, "plusEdit"), 1, 3);
    m->addWidget(MakeEditorCaption("- ( 0 ~ 4 ):", modes), 1, 4);
    m->addWidget(addSpinEdit(FireEdit::kMinus, "minusEdit"), 1, 5);
    global_qavo_ = addCheck("  QAVO MSG", "globalQavoCheck");
    global_qavo_msg_ = addList("globalQavoMsgList");
    m->addWidget(global_qavo_, 2, 0);
    m->addWidget(MakeEditorCaption("Digital voice index:", modes), 2, 1);
    m->addWidget(global_qavo_msg_, 2, 2);
    m->addWidget(MakeEditorCaption("Play time ( 5 ~ 300S ):", modes), 2, 3);
    m->addWidget(addSpinEdit(FireEdit::kQavoTime, "qavoTimeEdit"), 2, 4);
    m->addWidget(MakeEditorCaption("Play times ( 1 ~ 100 ):", modes), 2, 5);
    m->addWidget(addSpinEdit(FireEdit::kQavoCount, "qavoCountEdit"), 2, 6);
    global_alert_ = addCheck(" ALERT MSG", "globalAlertCheck");
    global_alert_msg_ = addList("globalAlertMsgList");
    m->addWidget(global_alert_, 3, 0);
    m->addWidget(MakeEditorCaption("Digital voice index:", modes), 3, 1);
    m->addWidget(global_alert_msg_, 3, 2);
    m->addWidget(MakeEditorCaption("Play time ( 5 ~ 300S ):", modes), 3, 3);
    m->addWidget(addSpinEdit(FireEdit::kAlertTime, "alertTimeEdit"), 3, 4);
    m->addWidget(MakeEditorCaption("Play times ( 1 ~ 100 ):", modes), 3, 5);
    m->addWidget(addSpinEdit(FireEdit::kAlertCount, "alertCountEdit"), 3, 6);

    // Host contact config
    auto* contacts = new QGroupBox("Host contact config", this);
    auto* c = new QGridLayout(contacts);
    // "<" and ">" step the host, "^" and "v" step the contact; the two labels name the pair that
    // the controls below this row edit.
    contact_up_ = MakeArrowButton("^", "contactUp", contacts);
    contact_down_ = MakeArrowButton("v", "contactDown", contacts);
    contact_label_ = MakeCursorLabel("contactLabel", contacts, Qt::blue);
    host_previous_ = MakeArrowButton("<", "hostPrevious", contacts);
    host_next_ = MakeArrowButton(">", "hostNext", contacts);
    host_label_ = MakeCursorLabel("hostLabel", contacts, Qt::blue);
    auto* cursor = new QHBoxLayout;
    cursor->addWidget(host_previous_);
    cursor->addWidget(host_label_);
    cursor->addWidget(host_next_);
    cursor->addSpacing(24);
    cursor->addWidget(contact_up_);
    cursor->addWidget(contact_label_);
    cursor->addWidget(contact_down_);
    cursor->addStretch();
    c->addLayout(cursor, 0, 0, 1, 6);
    contact_qavo_ = addCheck("  QAVO MSG", "contactQavoCheck");
    contact_alert_ = addCheck(" ALERT MSG", "contactAlertCheck");
    contact_qavo_msg_ = addList("contactQavoMsgList");
    contact_alert_msg_ = addList("contactAlertMsgList");
    release_ = addCheck("  Release", "releaseCheck");
    // Its tip: white on black, shown after the pointer has rested 800 ms.
    release_->setToolTip(kReleaseTip);
    release_->setStyleSheet("QToolTip { color: white; background: black; }");
    // Qt's own ToolTip event for this box is swallowed in eventFilter, and the Enter and Leave
    // events there start and stop this timer.
    release_->installEventFilter(this);
    release_tip_timer_ = new QTimer(this);
    release_tip_timer_->setSingleShot(true);
    release_tip_timer_->setInterval(800);
    // Checks underMouse at timeout so that the tip never shows once the pointer has left the box.
    connect(release_tip_timer_, &QTimer::timeout, this, [this] {
        if (release_->underMouse()) QToolTip::showText(QCursor::pos(), kReleaseTip, release_);
    });
    c->addWidget(new QLabel("Contact message selection:", contacts), 1, 0);
    c->addWidget(contact_qavo_, 1, 1);
    c->addWidget(MakeEditorCaption("Digital voice index:", contacts), 1, 2);
    c->addWidget(contact_qavo_msg_, 1, 3);
    c->addWidget(release_, 1, 4);
    c->addWidget(contact_alert_, 2, 1);
    c->addWidget(MakeEditorCaption("Digital voice index:", contacts), 2, 2);
    c->addWidget(contact_alert_msg_, 2, 3);
    c->addWidget(new QLabel("Alarm partition of output after fire alarm( activation mode: contact "
                            "or level ):",
                            contacts),
                 3, 0, 1, 6);
    zone_list_ = new QListWidget(contacts);
    zone_list_->setObjectName("zoneList");
    ApplyEditorListLook(zone_list_);
    zone_list_->setMinimumHeight(110);
    zone_button_ = MakeArrowButton("...", "zoneButton", contacts);
    auto* zones = new QHBoxLayout;
    zones->addWidget(zone_list_, 1);
    zones->addWidget(zone_button_, 0, Qt::AlignTop);
    c->addLayout(zones, 4, 0, 1, 6);
    c->addWidget(new QLabel("Link relay output state:", contacts), 5, 0);
    select_all_ = addCheck("  Select all", "selectAllCheck");
    auto* relays = new QHBoxLayout;
    relays->addWidget(select_all_);
    // The label pads the number to two digits and the object name does not: for r = 0 the label is
    // "  Relay 01" and the name is "relayCheck1".
    for (unsigned r = 0; r < kRelaysPerContact; ++r) {
        relays_[r] = addCheck(QString("  Relay %1").arg(r + 1, 2, 10, QChar('0')),
                              QString("relayCheck%1").arg(r + 1));
        relays->addWidget(relays_[r]);
    }
    c->addLayout(relays, 6, 0, 1, 6);
    // Only the zone list's row stretches, so any extra height goes to the list.
    c->setRowStretch(4, 1);

    const EditorButtonRow buttons = MakeEditorButtonRow(this);
    connect(buttons.apply, &QPushButton::clicked, this, &CFireModeCfg::onApplication);
    connect(buttons.ok, &QPushButton::clicked, this, &CFireModeCfg::onOk);
    // "Cancel" goes through the reject() override, the same path as the close box, so both ask
    // before a changed copy is given up.
    connect(buttons.cancel, &QPushButton::clicked, this, &CFireModeCfg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(modes);
    layout->addWidget(contacts, 1);
    layout->addLayout(buttons.layout);
    resize(980, 600);
}

// The three helpers wire lists, buttons and check boxes the same way: call a FireModeLogic member
// through a member pointer, then redraw. logic_ is dereferenced only when the signal fires, so
// these lambdas reach whatever object openEditor has put in its place.
void CFireModeCfg::connectControls() {
    const auto choose = [this](QComboBox* box, void (FireModeLogic::*action)(int)) {
        // activated is emitted only when the operator picks an entry, so selections that showView
        // sets do not call back into the logic.
        connect(box, &QComboBox::activated, this, [this, action](int index) {
            ((*logic_).*action)(index);
            showView();
        });
    };
    choose(alarm_mode_, &FireModeLogic::ChooseAlarmMode);
    choose(play_mode_, &FireModeLogic::ChoosePlayMode);
    choose(global_qavo_msg_, &FireModeLogic::ChooseGlobalQavoMsg);
    choose(global_alert_msg_, &FireModeLogic::ChooseGlobalAlertMsg);
    choose(contact_qavo_msg_, &FireModeLogic::ChooseContactQavoMsg);
    choose(contact_alert_msg_, &FireModeLogic::ChooseContactAlertMsg);

    const auto act = [this](QAbstractButton* button, void (FireModeLogic::*action)()) {
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            ((*logic_).*action)();
            showView();
        });
    };
    act(global_qavo_, &FireModeLogic::ClickGlobalQavo);
    act(global_alert_, &FireModeLogic::ClickGlobalAlert);
    act(contact_up_, &FireModeLogic::ContactUp);
    act(contact_down_, &FireModeLogic::ContactDown);
    act(host_previous_, &FireModeLogic::HostPrevious);
    act(host_next_, &FireModeLogic::HostNext);

    const auto check = [this](QCheckBox* box, void (FireModeLogic::*action)(bool)) {
        // clicked passes the box's new state. A setChecked call made from showView does not emit
        // it.
        connect(box, &QCheckBox::clicked, this, [this, action](bool checked) {
            ((*logic_).*action)(checked);
            showView();
        });
    };
    check(contact_qavo_, &FireModeLogic::ClickContactQavo);
    check(contact_alert_, &FireModeLogic::ClickContactAlert);
    check(release_, &FireModeLogic::ClickRelease);
    check(select_all_, &FireModeLogic::ClickSelectAll);
    for (unsigned r = 0; r < kRelaysPerContact; ++r) {
        // The relay index is captured by value; each box writes only its own bit.
        connect(relays_[r], &QCheckBox::clicked, this, [this, r](bool checked) {
            logic_->ClickRelay(r, checked);
            showView();
        });
    }
    // The step starts from the stored value, not from text typed into the edit that has not been
    // checked yet. For example, a stored delay of 300 stepped up is clamped back to 300.
    for (size_t i = 0; i < kEdits; ++i) {
        const auto which = static_cast<FireEdit>(i);
        connect(spin_up_[i], &QToolButton::clicked, this, [this, which] { stepEdit(which, +1); });
        connect(spin_down_[i], &QToolButton::clicked, this, [this, which] { stepEdit(which, -1); });
    }
    connect(zone_button_, &QPushButton::clicked, this, &CFireModeCfg::openZoneSelection);
    // The chosen masks go straight to the host and contact shown in the cursor labels.
    connect(zone_sel_, &CZoneSel::zonesSelected, this, [this](const ZoneMasks& zones) {
        logic_->SetContactZones(zones);
        showView();
    });
}

// A new logic resets the host and contact cursor and drops whatever an earlier, cancelled session
// left in its copy. showView runs before open(), so the dialog never appears with old values.
void CFireModeCfg::openEditor() {
    logic_ = std::make_unique<FireModeLogic>(services_.model);
    showView();
    open();
}

void CFireModeCfg::showView() {
    const FireModeView v = logic_->View();
    ShowListState(alarm_mode_, v.alarm_mode);
    ShowListState(play_mode_, v.play_mode, PlayModeIcons(play_mode_->style(), v.play_mode_icons));
    ShowListState(global_qavo_msg_, v.global_qavo_msg);
    ShowListState(global_alert_msg_, v.global_alert_msg);
    ShowListState(contact_qavo_msg_, v.contact_qavo_msg);
    ShowListState(contact_alert_msg_, v.contact_alert_msg);

    // texts and enabled are indexed like edits_, by FireEdit's value, so their order must follow
    // that enum. The delay edit is the only one that is always enabled.
    const std::array<const std::string*, kEdits> texts = {
        &v.delay_text,      &v.plus_text,       &v.minus_text,       &v.qavo_time_text,
        &v.alert_time_text, &v.qavo_count_text, &v.alert_count_text,
    };
    const std::array<bool, kEdits> enabled = {
        true,           v.span_enabled,  v.span_enabled,  v.time_enabled,
        v.time_enabled, v.count_enabled, v.count_enabled,
    };
    for (size_t i = 0; i < kEdits; ++i) {
        const QString text = QString::fromStdString(*texts[i]);
        // The text is set only when it differs, so a redraw does not move the cursor in the edit
        // the operator is typing in.
        if (edits_[i]->text() != text) edits_[i]->setText(text);
        edits_[i]->setEnabled(enabled[i]);
        spin_up_[i]->setEnabled(enabled[i]);
        spin_down_[i]->setEnabled(enabled[i]);
    }
    ShowCheckState(global_qavo_, v.global_qavo_checked, v.global_checks_enabled);
    ShowCheckState(global_alert_, v.global_alert_checked, v.global_checks_enabled);
    ShowCheckState(contact_qavo_, v.contact_qavo_checked, v.contact_checks_enabled);
    ShowCheckState(contact_alert_, v.contact_alert_checked, v.contact_checks_enabled);
    ShowCheckState(release_, v.release_checked, v.release_enabled);
    ShowCheckState(select_all_, v.select_all_checked, true);
    for (unsigned r = 0; r < kRelaysPerContact; ++r)
        ShowCheckState(relays_[r], v.relay_checked[r], true);

    // The zone lines are rebuilt on every redraw, because the logic derives them afresh for the
    // current host and contact.
    zone_list_->clear();
    for (const std::string& line : v.zone_list)
        zone_list_->addItem(QString::fromStdString(line));
    zone_list_->setEnabled(v.zones_enabled);
    zone_button_->setEnabled(v.zones_enabled);
    contact_label_->setText(QString::fromStdString(v.contact_label));
    host_label_->setText(QString::fromStdString(v.host_label));
}

// Handles two things: the delayed tip of the Release box, and the check of a number edit when it
// loses the focus.
bool CFireModeCfg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == release_) {
        switch (event->type()) {
            case QEvent::ToolTip:
                return true;  // the tip comes from release_tip_timer_
            case QEvent::Enter:
                release_tip_timer_->start();
                break;
            case QEvent::Leave:
                release_tip_timer_->stop();
                QToolTip::hideText();
                break;
            default:
                break;
        }
    }
    // A context menu opened over the edit takes the focus for a moment:
    // the operator has not left the edit.
    if (event->type() == QEvent::FocusOut && !checking_ &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (size_t i = 0; i < kEdits; ++i) {
            if (watched == edits_[i]) {
                checkEdit(static_cast<FireEdit>(i));
                break;
            }
        }
    }
    // Events are never consumed here except the Release box's ToolTip, so the edits still receive
    // their own focus handling.
    return QDialog::eventFilter(watched, event);
}

// The logic parses and stores the text, and showView then shows either the corrected value or the
// refused text. For example, "400" in the delay edit stores 300, shows "300", raises an error box
// and puts the focus back with the text selected. checking_ is set before the box, so the focus
// moves the box causes do not trigger another check.
void CFireModeCfg::checkEdit(FireEdit which) {
    QLineEdit* field = edit(which);
    const std::optional<FireEditRefusal> refusal =
        logic_->LeaveEdit(which, field->text().toStdString());
    showView();
    if (!refusal) return;
    checking_ = true;
    services_.prompter.Ask(refusal->box);
    QLineEdit* back = edit(refusal->focus);
    back->setFocus();
    // Selected once the focus change is through: the edit's own handling of
    // losing the focus, which runs after this check, clears a selection.
    QMetaObject::invokeMethod(back, &QLineEdit::selectAll, Qt::QueuedConnection);
    checking_ = false;
}

void CFireModeCfg::stepEdit(FireEdit which, int step) {
    logic_->StepEdit(which, step);
    showView();
}

// Stores the copy in the model and sends it with a 10 s limit. The dialog stays open, so the
// operator can keep editing.
void CFireModeCfg::onApplication() {
    logic_->WriteBack(services_.model);
    showView();
    SendFromEditor(services_, WM_WRITE_FIRE_ALARM, kFireAlarmWriteLimit);
}

// Stores the copy without sending it, then closes.
void CFireModeCfg::onOk() {
    logic_->WriteBack(services_.model);
    accept();
}

// No question is asked when the copy equals the model's block. Any answer other than OK keeps the
// dialog open.
void CFireModeCfg::reject() {
    if (std::optional<BoxRequest> question = logic_->CancelQuestion(services_.model)) {
        if (services_.prompter.Ask(*question) != BoxAnswer::kOk) return;
    }
    QDialog::reject();
}

void CFireModeCfg::keyPressEvent(QKeyEvent* event) {
    // Esc never closes the dialog.
    if (!SwallowClosingKey(event, false)) QDialog::keyPressEvent(event);
}

// Outside Specify zone mode ZoneRequest returns nothing, so the button opens no selection there.
void CFireModeCfg::openZoneSelection() {
    if (std::optional<ZoneSelInput> input = logic_->ZoneRequest()) zone_sel_->openWith(*input);
}

}  // namespace qavo
