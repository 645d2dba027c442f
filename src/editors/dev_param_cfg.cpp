/*
 * Builds the equipment parameter dialog. Every control action calls one DevParamLogic method, and
 * showView() then redraws every control from View(). The zone selection dialog returns masks that
 * go to SetKeyZones(). The address dialog's accepted input goes to AcceptAddresses() together with
 * the model. The button name edit's text reaches the logic only when the key cursor moves and in
 * WriteBack() and CancelQuestion(). "Application" and "OK" may be refused with a message, and
 * Cancel asks whenever the logic returns a question.
 */
#include "editors/dev_param_cfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "editors/paging_adr_cfg.h"
#include "editors/zone_sel.h"
#include "ui/editor_look.h"
#include "widgets/shade_button.h"

namespace qavo {
namespace {

// The time limit for the write that "Application" sends: 5000 ms.
constexpr std::chrono::milliseconds kEquipmentWriteLimit{5000};

}  // namespace

CDevParamCfg::CDevParamCfg(ConsoleServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName("equipmentDialog");
    setWindowTitle("Equipment Parameter");
    setModal(true);
    SetEditorBackground(this);
    // Both child dialogs must exist before connectControls(), which connects their signals.
    zone_sel_ = new CZoneSel(this);
    address_ = new CPagingAdrCfg(services_.prompter, this);
    buildLayout();
    connectControls();
    // The logic is created after the connections; their lambdas dereference logic_ only when a
    // signal arrives.
    logic_ = std::make_unique<DevParamLogic>(services_.model, services_.code_page());
    showView();
}

CDevParamCfg::~CDevParamCfg() = default;

// Made with the dialog as parent. Adding it to a group box's grid reparents it to that group.
QComboBox* CDevParamCfg::addList(const char* object_name) {
    return MakeEditorList(object_name, this);
}

QCheckBox* CDevParamCfg::addCheck(const QString& text, const QString& object_name) {
    return MakeEditorCheck(text, object_name, this);
}

void CDevParamCfg::buildLayout() {
    // GLOBAL
    auto* global = new QGroupBox("GLOBAL", this);
    auto* g = new QGridLayout(global);
    host_number_ = addList("hostNumberList");
    group_number_ = addList("groupNumberList");
    bgm_play_mode_ = addList("bgmPlayModeList");
    mic_push_ = addList("micPushList");
    mic_release_ = addList("micReleaseList");
    // Captions go in even columns and controls in odd ones, and only the odd columns stretch, so
    // the lists take the extra width.
    g->addWidget(MakeEditorCaption("Host number( 1 ~ 20 ):", global), 0, 0);
    g->addWidget(host_number_, 0, 1);
    g->addWidget(MakeEditorCaption("System grouping number( 0 ~ 120 ):", global), 0, 2);
    g->addWidget(group_number_, 0, 3);
    g->addWidget(MakeEditorCaption("BGM play mode(Programmable keys of  paging):", global), 0, 4);
    g->addWidget(bgm_play_mode_, 0, 5);
    g->addWidget(MakeEditorCaption("QAVO host emergency MIC:", global), 1, 0);
    g->addWidget(MakeEditorCaption("Prompt voice index number ( PUSH ) :", global), 1, 2);
    g->addWidget(mic_push_, 1, 3);
    g->addWidget(MakeEditorCaption("Prompt voice index number( RELEASE ):", global), 1, 4);
    g->addWidget(mic_release_, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);

    // LINE AUDIO AND PARTITION ENABLE CONFIGURATION
    auto* lines = new QGroupBox("LINE AUDIO AND PARTITION ENABLE CONFIGURATION", this);
    auto* l = new QGridLayout(lines);
    host_up_ = MakeArrowButton("^", "hostUp", lines);
    host_down_ = MakeArrowButton("v", "hostDown", lines);
    host_label_ = MakeCursorLabel("hostLabel", lines);
    all_ = addCheck("   all", "allCheck");
    auto* cursor = new QHBoxLayout;
    cursor->addWidget(host_up_);
    cursor->addWidget(host_label_);
    cursor->addWidget(host_down_);
    l->addLayout(cursor, 0, 0);
    l->addWidget(all_, 1, 0);
    l->addWidget(MakeEditorCaption("Work enable：", lines), 2, 0);
    l->addWidget(MakeEditorCaption("Detection enable：", lines), 3, 0);
    // Zone z + 1 has column z + 1: its heading is in row 1, its work box in row 2 and its
    // detection box in row 3. For example, zone 1 gets "zone 01", workCheck1 and detectCheck1.
    for (unsigned z = 0; z < kZonesPerHost; ++z) {
        auto* heading = new QLabel(QString("zone %1").arg(z + 1, 2, 10, QChar('0')), lines);
        heading->setAlignment(Qt::AlignCenter);
        l->addWidget(heading, 1, static_cast<int>(z) + 1);
        work_[z] = addCheck(QString(), QString("workCheck%1").arg(z + 1));
        detect_[z] = addCheck(QString(), QString("detectCheck%1").arg(z + 1));
        l->addWidget(work_[z], 2, static_cast<int>(z) + 1, Qt::AlignCenter);
        l->addWidget(detect_[z], 3, static_cast<int>(z) + 1, Qt::AlignCenter);
        l->setColumnStretch(static_cast<int>(z) + 1, 1);
    }

    // PAGING
    auto* paging = new QGroupBox("PAGING", this);
    auto* p = new QGridLayout(paging);
    quantity_ = addList("quantityList");
    address_button_ =
        MakeEditorButton("Address assignment ...", QString(), "addressButton", paging);
    console_push_ = addList("consolePushList");
    console_release_ = addList("consoleReleaseList");
    work_mode_ = addList("workModeList");
    bgm_type_ = addList("bgmTypeList");
    message_ = addList("messageList");
    name_label_ = MakeEditorCaption("Button name:", paging);
    name_edit_ = new QLineEdit(paging);
    name_edit_->setObjectName("nameEdit");
    name_edit_->setMaxLength(kKeyNameEditLimit);
    zone_summary_ = new QListWidget(paging);
    zone_summary_->setObjectName("zoneSummary");
    ApplyEditorListLook(zone_summary_);
    zone_summary_->setMinimumHeight(110);
    zone_button_ = MakeArrowButton("...", "zoneButton", paging);
    key_up_ = MakeArrowButton("^", "keyUp", paging);
    key_down_ = MakeArrowButton("v", "keyDown", paging);
    key_label_ = MakeCursorLabel("keyLabel", paging);
    console_previous_ = MakeArrowButton("<", "consolePrevious", paging);
    console_next_ = MakeArrowButton(">", "consoleNext", paging);
    console_label_ = MakeCursorLabel("consoleLabel", paging);

    p->addWidget(MakeEditorCaption("Quantity allocation( 0 ~ 32 ):", paging), 0, 0);
    p->addWidget(quantity_, 0, 1);
    p->addWidget(address_button_, 0, 2);
    auto* console_cursor = new QHBoxLayout;
    console_cursor->addWidget(console_previous_);
    console_cursor->addWidget(console_label_, 1);
    console_cursor->addWidget(console_next_);
    // The console cursor spans columns 4 and 5 of row 0.
    p->addLayout(console_cursor, 0, 4, 1, 2);
    p->addWidget(MakeEditorCaption("Paging prompt tone switch:", paging), 1, 0);
    p->addWidget(MakeEditorCaption("Prompt voice index number ( PUSH ) :", paging), 1, 2);
    p->addWidget(console_push_, 1, 3);
    p->addWidget(MakeEditorCaption("Prompt voice index number( RELEASE ):", paging), 1, 4);
    p->addWidget(console_release_, 1, 5);
    auto* key_cursor = new QHBoxLayout;
    key_cursor->addWidget(key_up_);
    key_cursor->addWidget(key_label_, 1);
    key_cursor->addWidget(key_down_);
    p->addLayout(key_cursor, 2, 0);
    p->addWidget(MakeEditorCaption("Work mode:", paging), 2, 2);
    p->addWidget(work_mode_, 2, 3);
    p->addWidget(MakeEditorCaption("BGM type:", paging), 2, 4);
    p->addWidget(bgm_type_, 2, 5);
    p->addWidget(MakeEditorCaption("Message index:", paging), 3, 2);
    p->addWidget(message_, 3, 3);
    p->addWidget(name_label_, 3, 4);
    p->addWidget(name_edit_, 3, 5);
    p->addWidget(new QLabel("Group configuration:", paging), 4, 0);
    auto* summary = new QHBoxLayout;
    summary->addWidget(zone_summary_, 1);
    summary->addWidget(zone_button_, 0, Qt::AlignTop);
    // The zone summary spans all six columns, and its row takes the extra height.
    p->addLayout(summary, 5, 0, 1, 6);
    p->setColumnStretch(1, 1);
    p->setColumnStretch(3, 1);
    p->setColumnStretch(5, 1);
    p->setRowStretch(5, 1);

    const EditorButtonRow buttons = MakeEditorButtonRow(this);
    connect(buttons.apply, &QPushButton::clicked, this, &CDevParamCfg::onApplication);
    connect(buttons.ok, &QPushButton::clicked, this, &CDevParamCfg::onOk);
    connect(buttons.cancel, &QPushButton::clicked, this, &CDevParamCfg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(global);
    layout->addWidget(lines);
    layout->addWidget(paging, 1);
    layout->addLayout(buttons.layout);
    resize(1040, 640);
}

void CDevParamCfg::connectControls() {
    // A choice is stored when the operator makes it, with the mouse or the
    // keyboard: what a list shows is always what the copy holds.
    const auto choose = [this](QComboBox* box, void (DevParamLogic::*action)(int)) {
        // activated is emitted only for the operator's choices, not for the index showView() sets,
        // so redrawing does not call the logic again.
        connect(box, &QComboBox::activated, this, [this, action](int index) {
            ((*logic_).*action)(index);
            showView();
        });
    };
    choose(host_number_, &DevParamLogic::ChooseHostNumber);
    choose(group_number_, &DevParamLogic::ChooseGroupNumber);
    choose(bgm_play_mode_, &DevParamLogic::ChooseBgmPlayMode);
    choose(mic_push_, &DevParamLogic::ChooseMicPush);
    choose(mic_release_, &DevParamLogic::ChooseMicRelease);
    choose(quantity_, &DevParamLogic::ChooseQuantity);
    choose(work_mode_, &DevParamLogic::ChooseWorkMode);
    choose(bgm_type_, &DevParamLogic::ChooseBgmType);
    choose(message_, &DevParamLogic::ChooseMessage);
    choose(console_push_, &DevParamLogic::ChooseConsolePush);
    choose(console_release_, &DevParamLogic::ChooseConsoleRelease);

    for (unsigned z = 0; z < kZonesPerHost; ++z) {
        // clicked comes from the operator, not from setChecked() in showView(). The logic gets the
        // new state and may change other boxes, which the redraw then shows.
        connect(work_[z], &QCheckBox::clicked, this, [this, z](bool checked) {
            logic_->ClickWork(z, checked);
            showView();
        });
        connect(detect_[z], &QCheckBox::clicked, this, [this, z](bool checked) {
            logic_->ClickDetect(z, checked);
            showView();
        });
    }
    const auto act = [this](QAbstractButton* button, void (DevParamLogic::*action)()) {
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            ((*logic_).*action)();
            showView();
        });
    };
    // ClickAll gets no state. The box shows what the logic reports as all_checked after the
    // redraw.
    act(all_, &DevParamLogic::ClickAll);
    act(host_up_, &DevParamLogic::HostUp);
    act(host_down_, &DevParamLogic::HostDown);
    act(console_previous_, &DevParamLogic::ConsolePrevious);
    act(console_next_, &DevParamLogic::ConsoleNext);
    connect(key_up_, &QPushButton::clicked, this, [this] {
        // The edit's current text goes along with the move. Any message the logic returns is
        // shown, and its answer is not used.
        ask(logic_->KeyUp(nameText().toStdString()));
        showView();
    });
    connect(key_down_, &QPushButton::clicked, this, [this] {
        ask(logic_->KeyDown(nameText().toStdString()));
        showView();
    });
    connect(zone_button_, &QPushButton::clicked, this, &CDevParamCfg::openZoneSelection);
    connect(address_button_, &QPushButton::clicked, this, &CDevParamCfg::openAddresses);
    connect(zone_sel_, &CZoneSel::zonesSelected, this, [this](const ZoneMasks& zones) {
        logic_->SetKeyZones(zones);
        showView();
    });
    connect(address_, &QDialog::accepted, this, [this] {
        // Runs only when the address dialog closes with acceptance; a cancelled one changes
        // nothing.
        logic_->AcceptAddresses(services_.model, address_->types(), address_->addresses());
        showView();
    });
}

void CDevParamCfg::openEditor() {
    logic_ = std::make_unique<DevParamLogic>(services_.model, services_.code_page());
    // ~0u marks the edit as stale, so the next showView() writes the new logic's name into it
    // unless the view's version is itself ~0u.
    name_version_ = ~0u;
    showView();
    open();
}

void CDevParamCfg::showView() {
    const DevParamView v = logic_->View();
    ShowListState(host_number_, v.host_number);
    ShowListState(group_number_, v.group_number);
    ShowListState(bgm_play_mode_, v.bgm_play_mode);
    ShowListState(mic_push_, v.mic_push);
    ShowListState(mic_release_, v.mic_release);

    host_label_->setText(QString::fromStdString(v.host_label));
    // The casts give the braced list one element type; the explicit initializer_list below serves
    // the same purpose.
    for (QWidget* w : {static_cast<QWidget*>(host_label_), static_cast<QWidget*>(host_up_),
                       static_cast<QWidget*>(host_down_)})
        w->setVisible(v.host_cursor_visible);
    all_->setChecked(v.all_checked);
    for (unsigned z = 0; z < kZonesPerHost; ++z) {
        work_[z]->setChecked(v.work_checked[z]);
        detect_[z]->setChecked(v.detect_checked[z]);
        detect_[z]->setEnabled(v.detect_enabled[z]);
    }

    ShowListState(quantity_, v.quantity);
    address_button_->setEnabled(v.address_enabled);
    ShowListState(console_push_, v.console_push);
    ShowListState(console_release_, v.console_release);
    ShowListState(work_mode_, v.work_mode);
    ShowListState(bgm_type_, v.bgm_type);
    ShowListState(message_, v.message_index);
    name_label_->setVisible(v.name_visible);
    name_edit_->setVisible(v.name_visible);
    // The text is replaced only when the version changes. Every click redraws, and a rewrite then
    // would wipe what the operator is typing.
    if (v.name_version != name_version_) {
        name_edit_->setText(QString::fromStdString(v.name_text));
        name_version_ = v.name_version;
    }
    // Rebuilt from scratch on every redraw.
    zone_summary_->clear();
    for (const std::string& line : v.zone_summary)
        zone_summary_->addItem(QString::fromStdString(line));
    // While paging is disabled, the zone summary and both cursors cannot be used.
    for (QWidget* w : std::initializer_list<QWidget*>{zone_summary_, zone_button_, key_up_,
                                                      key_down_, key_label_, console_previous_,
                                                      console_next_, console_label_})
        w->setEnabled(v.paging_enabled);
    key_label_->setText(QString::fromStdString(v.key_label));
    console_label_->setText(QString::fromStdString(v.console_label));
}

QString CDevParamCfg::nameText() const {
    return name_edit_->text();
}

void CDevParamCfg::ask(const std::optional<BoxRequest>& box) {
    // The answer is ignored, and nothing happens for nullopt.
    if (box) services_.prompter.Ask(*box);
}

void CDevParamCfg::onApplication() {
    // A refusal is shown, and there is then no redraw and no send.
    if (std::optional<BoxRequest> refused =
            logic_->WriteBack(services_.model, nameText().toStdString())) {
        ask(refused);
        return;
    }
    showView();
    SendFromEditor(services_, WM_WRITE_EQUIPMENT, kEquipmentWriteLimit);
}

void CDevParamCfg::onOk() {
    // A refused write keeps the dialog open.
    if (std::optional<BoxRequest> refused =
            logic_->WriteBack(services_.model, nameText().toStdString())) {
        ask(refused);
        return;
    }
    accept();
}

void CDevParamCfg::reject() {
    // No question closes at once. With a question, only OK closes, and the copy is not written.
    if (std::optional<BoxRequest> question =
            logic_->CancelQuestion(services_.model, nameText().toStdString())) {
        if (services_.prompter.Ask(*question) != BoxAnswer::kOk) return;
    }
    QDialog::reject();
}

void CDevParamCfg::keyPressEvent(QKeyEvent* event) {
    // Neither Enter nor Esc closes the dialog.
    if (!SwallowClosingKey(event, true)) QDialog::keyPressEvent(event);
}

void CDevParamCfg::openZoneSelection() {
    // The result comes back through zonesSelected, which is connected in connectControls().
    zone_sel_->openWith(logic_->ZoneRequest());
}

void CDevParamCfg::openAddresses() {
    address_->setInput(logic_->AddressRequest(services_.model));
    // open() returns at once, so the result arrives later through accepted.
    address_->open();
}

}  // namespace qavo
