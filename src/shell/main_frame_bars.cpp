/*
 * Builds the main window's menus, toolbar and status bar, and keeps the look and the code page in
 * the profile. createBars makes the fault warning first, because createMenusAndToolbar puts its
 * Silence and sound actions into the menus and the toolbar. Every command, look and About action
 * lands in one actions_ map keyed by its id, and code-page actions go in code_page_actions_.
 * updateCommands then enables and checks those actions from the login state, the current view, the
 * look and the code page. applyLook and applyCodePage write their choice to the settings that
 * profile() opens and then refresh the checks.
 */
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "app/command_availability.h"
#include "console/ctl_view.h"
#include "console/log_view.h"
#include "model/fault_watch.h"
#include "persistence/operator_journal.h"
#include "shell/bell_fault_sound.h"
#include "shell/fault_warning.h"
#include "shell/main_frame.h"
#include "ui/looks.h"

// The menus, the toolbar, the status bar and the looks of the main window.
namespace qavo {

namespace {
QIcon ShellIcon(const char* name) {
    // The name picks an SVG from the shell resources, so "reflash" loads ":/shell/reflash.svg".
    return QIcon(QString(":/shell/%1.svg").arg(name));
}
}  // namespace

// The QSettings comes back newly allocated and the caller owns it; each caller here wraps it in a
// std::unique_ptr, so it is freed when the scope ends.
QSettings* CMainFrame::profile() const {
    return deps_.settings_file.isEmpty() ? new QSettings(kProfileKey, "EmergencyVoiceAlarmSystem")
                                         : new QSettings(deps_.settings_file, QSettings::IniFormat);
}

void CMainFrame::createBars() {
    // The fault warning reads the model only once the link runs.
    if (!deps_.fault_sound) own_fault_sound_ = std::make_unique<BellFaultSound>();
    fault_warning_ = new CFaultWarning(
        deps_.fault_sound ? *deps_.fault_sound : *own_fault_sound_,
        [this] {
            // The model stays locked while the snapshot is taken, so the confirmed and live states
            // are read together.
            auto lock = model().Lock();
            return TakeFaultSnapshot(model().confirmed, model().live);
        },
        [this] { return std::unique_ptr<QSettings>(profile()); }, this);
    // Only an operator switches the PC's warning off or on, and the journal
    // says who.
    fault_warning_->setAllowSwitch([this](bool on) { return session_->AllowSoundSwitch(on); });
    // Who silenced the PC, and which faults were present then.
    connect(fault_warning_->silenceAction(), &QAction::triggered, this,
            [this] { session_->NoteSilence(FaultJournalText(fault_warning_->watch().active())); });
    createMenusAndToolbar();
    statusBar()->addPermanentWidget(fault_warning_->soundOffPane());
    statusBar()->addPermanentWidget(fault_warning_->pane());
    clock_pane_ = new QLabel(this);
    clock_pane_->setObjectName("clockPane");
    clock_pane_->setAlignment(Qt::AlignCenter);
    // The width comes from a sample timestamp plus 12 pixels, so the pane keeps its size as the
    // clock text changes.
    clock_pane_->setMinimumWidth(
        clock_pane_->fontMetrics().horizontalAdvance("2018/03/05 00:00:00  ") + 12);
    statusBar()->addPermanentWidget(clock_pane_);
    // These keyboard indicators are made disabled, so they show greyed.
    for (const char* key : {"CAP", "NUM", "SCRL"}) {
        auto* indicator = new QLabel(key, this);
        indicator->setEnabled(false);
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance("SCRL") + 10);
        statusBar()->addPermanentWidget(indicator);
    }
    link_pane_ = new QLabel(this);
    link_pane_->setObjectName("linkPane");
    // A fixed size keeps the pane steady whichever link icon setLinkIcon puts in it.
    link_pane_->setFixedSize(28, 22);
    link_pane_->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(link_pane_);
}

void CMainFrame::createMenusAndToolbar() {
    struct Command {
        int id;
        const char* menu_text;
        const char* prompt;  // status-bar prompt, then the tool tip after the line break
        const char* icon;
    };
    const Command commands[] = {
        {32781, "&Reflash", "Manual synchronization QAVO system state.\n Reflash", "reflash"},
        {32825, "&Import...", "Import an existing user configuration.\nImport", "import"},
        {32824, "&Save", "Save the current user configuration or log.\nSave", "save"},
        {32818, "&Login", "User identity checking.\nLogin", "login"},
        {32819, "E&xit", "Quit the application.\nExit ", "exit"},
        {32773, "Firmware", "Updating equipment and software.\nFirmware", "firmware"},
        {32779, "Network parameter configuration",
         "Set up communication network parameters, please keep in the same network.\nNetwork "
         "parameter configuration",
         "network"},
        {32787, "Empty all log", "Empty all log.\nEmpty all log", "emptylog"},
    };
    for (const Command& c : commands) {
        auto* a = new QAction(ShellIcon(c.icon), tr(c.menu_text), this);
        const QString prompt = tr(c.prompt);
        // The text before the line break becomes the status tip and the trimmed rest becomes the
        // tool tip. For example, "Quit the application.\nExit " gives "Quit the application." and
        // "Exit".
        a->setStatusTip(prompt.section('\n', 0, 0));
        a->setToolTip(prompt.section('\n', 1).trimmed());
        // Each action gets a name built from its id, such as "command32818", so it can be found by
        // name.
        a->setObjectName(QString("command%1").arg(c.id));
        actions_[c.id] = a;
    }
    connect(actions_[32781], &QAction::triggered, this, &CMainFrame::onReflash);
    connect(actions_[32825], &QAction::triggered, this, &CMainFrame::onImport);
    connect(actions_[32824], &QAction::triggered, this, &CMainFrame::onSave);
    connect(actions_[32818], &QAction::triggered, this, &CMainFrame::onLogin);
    connect(actions_[32819], &QAction::triggered, this, &CMainFrame::onLogout);
    connect(actions_[32773], &QAction::triggered, this, &CMainFrame::onFirmware);
    connect(actions_[32779], &QAction::triggered, this, &CMainFrame::onNetwork);
    connect(actions_[32787], &QAction::triggered, this, [this] {
        // The command acts only when the view shown is a CLog; on any other view it does nothing.
        if (auto* log = qobject_cast<CLog*>(view_.data())) log->emptyAllLog();
    });

    QMenu* system = menuBar()->addMenu(tr("&System"));
    for (int id : {32781, 32825, 32824, 32818, 32819})
        system->addAction(actions_[id]);
    // Silence goes in just before Import, between Reflash and Import.
    system->insertAction(actions_[32825], fault_warning_->silenceAction());

    QMenu* looks = menuBar()->addMenu(tr("&View"));
    // Looks with no menu text get no action. The others are stored in actions_ under their look
    // id, which shares the map with the command ids, so updateCommands can check them.
    for (const LookDef& look : kLooks) {
        if (!look.menu) continue;
        QAction* a = looks->addAction(tr(look.menu));
        a->setCheckable(true);
        a->setObjectName(QString("look%1").arg(look.id));
        actions_[look.id] = a;
        connect(a, &QAction::triggered, this, [this, id = look.id] { applyLook(id); });
    }
    // The code page of the names the host stores, one of them checked.
    looks->addSeparator();
    QMenu* code_pages = looks->addMenu(tr("Code page"));
    code_pages->setObjectName("codePageMenu");
    auto* code_page_group = new QActionGroup(this);
    // The exclusive group leaves one code page checked at a time.
    code_page_group->setExclusive(true);
    for (const CodePage::Choice& choice : CodePage::Choices()) {
        QAction* a = code_pages->addAction(tr(choice.label));
        a->setCheckable(true);
        a->setObjectName(QString("codePage_%1").arg(choice.id));
        code_page_group->addAction(a);
        code_page_actions_[choice.id] = a;
        connect(a, &QAction::triggered, this,
                [this, id = std::string(choice.id)] { applyCodePage(id); });
    }
    looks->addSeparator();
    looks->addAction(fault_warning_->soundAction());
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("&About QAVO..."), this, &CMainFrame::onAbout);
    // About is stored in actions_ so that action() and updateCommands reach it like the other
    // commands.
    actions_[57664] = about;

    QToolBar* bar = addToolBar(tr("Standard"));
    bar->setObjectName("mainToolBar");
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The toolbar order differs from the System menu: it starts with Login and Exit and ends with
    // Reflash, followed by Silence.
    for (int id : {32818, 32819, 32825, 32824, 32773, 32779, 32787, 32781}) {
        bar->addAction(actions_[id]);
    }
    bar->addAction(fault_warning_->silenceAction());
}

QAction* CMainFrame::action(int command) const {
    auto it = actions_.find(command);
    // An id with no action gives nullptr.
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::updateCommands() {
    for (auto& [id, a] : actions_) {
        // An empty result from UserCommandEnabled leaves the action as it is, as for the look
        // actions.
        if (auto enabled = UserCommandEnabled(id, loggedIn(), current_view_)) {
            a->setEnabled(*enabled);
        }
    }
    // "Empty all log" is the log view's, while it is shown.
    actions_[32787]->setEnabled(loggedIn() && current_view_ == kLogView);
    for (const LookDef& look : kLooks) {
        // action() is used because looks without menu text have no entry.
        if (QAction* a = action(look.id)) a->setChecked(look.id == look_);
    }
    for (auto& [id, a] : code_page_actions_)
        a->setChecked(id == code_page_.id());
}

void CMainFrame::applyLook(int look_id) {
    // The look applied and saved is the one ValidLook returns, which may differ from the id asked
    // for.
    look_ = ValidLook(look_id);
    ApplyLook(look_);
    std::unique_ptr<QSettings> settings(profile());
    settings->setValue("ApplicationLook", look_);
    // Before createMenusAndToolbar the map is empty, and updateCommands would index the missing
    // command 32787, so the refresh waits until the actions exist.
    if (!actions_.empty()) updateCommands();
    update();
}

void CMainFrame::applyCodePage(const std::string& id) {
    // An unknown id gives the default page, so the id saved next is the default's id and not the
    // one passed in.
    code_page_ = CodePage(id);
    std::unique_ptr<QSettings> settings(profile());
    settings->setValue("CodePage", QString::fromStdString(code_page_.id()));
    updateCommands();
    // The control view is the one view that shows stored names.
    if (auto* control = qobject_cast<CCtlView*>(view_.data())) control->refreshGroupNames();
}

}  // namespace qavo
