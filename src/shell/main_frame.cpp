#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>

#include "console/ctl_view.h"
#include "console/log_view.h"
#include "console/state_view.h"
#include "editors/audio_pri.h"
#include "editors/dev_param_cfg.h"
#include "editors/fire_mode_cfg.h"
#include "editors/group_cfg.h"
#include "maintenance/fw_dn.h"
#include "maintenance/net_card.h"
#include "maintenance/sys_timing.h"
#include "model/fault_watch.h"
#include "persistence/console_database.h"
#include "persistence/journal_writer.h"
#include "persistence/operator_journal.h"
#include "shell/fault_warning.h"
#include "shell/file_view.h"
#include "shell/picture_view.h"
#include "ui/gui_wait.h"
#include "ui/looks.h"
#include "ui/msg_info.h"
#include "users/dialog_credentials_prompt.h"
#include "users/user_commands.h"

namespace qavo {

namespace {

QIcon ShellIcon(const char* name) {
    return QIcon(QString(":/shell/%1.svg").arg(name));
}

QPixmap LinkPixmap(int icon) {
    const char* name = icon == kLinkIconUp     ? "link_up"
                       : icon == kLinkIconDown ? "link_down"
                                               : "link_none";
    return ShellIcon(name).pixmap(20, 20);
}

}  // namespace

CMainFrame::CMainFrame(Deps deps, QWidget* parent)
    : QMainWindow(parent),
      deps_(std::move(deps)),
      qt_prompter_(dispatch_),
      qt_files_(this),
      bus_(dispatch_, [this](UiTarget t, WindowMessage m, intptr_t w) { deliver(t, m, w); }),
      prompter_(deps_.prompter ? *deps_.prompter : static_cast<Prompter&>(qt_prompter_)),
      files_(deps_.files ? *deps_.files : static_cast<FilePicker&>(qt_files_)),
      credentials_(deps_.credentials) {
    qt_prompter_.SetParent(this);
    setWindowTitle(kAppTitle);
    setWindowIcon(ShellIcon("app"));
    setObjectName("mainFrame");

    // The look, the bars and the navigation pane.
    std::unique_ptr<QSettings> settings(profile());
    applyLook(settings->value("ApplicationLook", 210).toInt());
    code_page_ =
        CodePage(settings->value("CodePage", CodePage::kDefaultId).toString().toStdString());
    createBars();
    CFileView::Hooks hooks;
    hooks.logged_in = [this] { return loggedIn(); };
    hooks.switch_view = [this](NavItem item) {
        handleMessage(WM_SWITCH_VIEW, static_cast<intptr_t>(item));
    };
    hooks.open_dialog = [this](NavItem item) { openNavigationDialog(item); };
    nav_ = new CFileView(hooks, this);
    addDockWidget(Qt::LeftDockWidgetArea, nav_);
    setStyleSheet("QMainWindow { background: rgb(153,153,153); }");

    // The PC's addresses, then the session: the network settings, the
    // sockets and the threads (the model holds its defaults from the start),
    // the account's lock and the clock schedule.
    local_adapters_ = ListLocalAddresses(8);
    session_ = std::make_unique<ConsoleSession>(
        ConsoleSessionDeps{deps_.sockets, deps_.database, prompter_, files_, bus_, deps_.timings,
                           deps_.exit_process, deps_.link_options});
    ConsoleServices& services = session_->services();
    services.send_to_main = [this](WindowMessage m, intptr_t w) { handleMessage(m, w); };
    services.wait = [this](const Completion& done, std::chrono::milliseconds limit) {
        return waitOnGui(done, limit);
    };
    services.code_page = [this] { return code_page_; };
    ConsoleSession::Hooks session_hooks;
    session_hooks.active_faults = [this] {
        return FaultJournalText(fault_warning_->watch().active());
    };
    session_hooks.journal_shown = [this](const JournalShown& shown) { showJournal(shown); };
    session_->SetHooks(std::move(session_hooks));
    if (!credentials_) {
        own_credentials_ = std::make_unique<DialogCredentialsPrompt>(session(), this);
        credentials_ = own_credentials_.get();
    }
    users_ =
        std::make_unique<UserCommands>(deps_.database, prompter_, session(), *credentials_, this);
    users_->SetJournal(services.journal);
    journal_pane_ = new QLabel(this);
    journal_pane_->setObjectName("journalPane");
    journal_pane_->hide();
    statusBar()->insertPermanentWidget(0, journal_pane_);
    journal_timer_ = new QTimer(this);
    journal_timer_->setInterval(1000);
    connect(journal_timer_, &QTimer::timeout, this, &CMainFrame::flushJournal);
    msg_info_ = new CMsgInfo(core().progress(), this);

    timer2_ = new QTimer(this);
    timer2_->setInterval(1000);
    connect(timer2_, &QTimer::timeout, this, &CMainFrame::tick);
    timer2_->start();
    setLinkIcon(kLinkIconNone);

    switchView(kOtherView);
    updateCommands();
    tick();
}

CMainFrame::~CMainFrame() {
    // The journal rows still kept get one last chance, with the usual wait.
    session_->FlushJournalAtClose();
    // The worker and the receive threads may wait for this thread (a box to
    // answer): release them, then end them before what they use goes away.
    dispatch_.Shutdown();
    session_->Stop();
}

bool CMainFrame::waitOnGui(const Completion& done, std::chrono::milliseconds limit) {
    // The dialog follows the progress state at once, before and after, not
    // only when the queued notifications arrive.
    msg_info_->handle(WM_PROGRESS_SHOW);
    const bool in_time = GuiWait(done, limit);
    msg_info_->handle(WM_PROGRESS_STEP);
    return in_time;
}

void CMainFrame::deliver(UiTarget target, WindowMessage message, intptr_t wparam) {
    switch (target) {
        case UiTarget::kActiveView:
            if (message == WM_STATUS_CHANGED || message == WM_FLAGS_CHANGED) {
                fault_warning_->update();
                session_->StatusChanged();
            }
            if (view_) view_->notify(message, wparam);
            break;
        case UiTarget::kMainWindow:
            handleMessage(message, wparam);
            break;
        case UiTarget::kProgressDialog:
            msg_info_->handle(message);
            break;
        case UiTarget::kNavigationPane:
            nav_->setStateFault(session_->StateFault());
            break;
        case UiTarget::kSensitivityDialog:
            if (sp_impedance_) sp_impedance_->notify(message);
            break;
        case UiTarget::kFirmwareDialog:
            if (fw_dn_ && fw_dn_->isVisible()) fw_dn_->notify(message, wparam);
            break;
        default:
            break;  // dialogs that are not open
    }
}

void CMainFrame::handleMessage(WindowMessage message, intptr_t wparam) {
    const MessageOutcome outcome = session_->Handle(message, wparam);
    if (outcome.switch_view) {
        const int id = ViewIdOf(*outcome.switch_view);
        if (id != 0) switchView(id);
    }
    if (outcome.acknowledged) fault_warning_->acknowledge();
    if (outcome.show_link_state) showLinkState();
}

void CMainFrame::record(JournalNote note) {
    session_->Record(std::move(note));
}

void CMainFrame::flushJournal() {
    session_->FlushJournal();
}

std::size_t CMainFrame::journalKept() const {
    return session_->journal_kept();
}

void CMainFrame::showJournal(const JournalShown& shown) {
    if (shown.kept > 0) {
        journal_pane_->setText(QString::fromStdString(JournalKeptText(shown.kept)));
        journal_pane_->setToolTip(QString::fromStdString(shown.reason));
        journal_pane_->show();
        if (!journal_timer_->isActive()) journal_timer_->start();
    } else {
        journal_pane_->hide();
        journal_timer_->stop();
    }
    if (!shown.message.empty())
        statusBar()->showMessage(QString::fromStdString(shown.message), 10000);
}

JobHandle CMainFrame::requestWrite(WindowMessage message, ProgressSession session) {
    return session_->RequestWrite(message, session);
}

ConsoleView* CMainFrame::createView(int view_id) {
    if (view_id == kControlView) return new CCtlView(services(), this);
    if (view_id == kStateView) return new CState(services(), this);
    if (view_id == kLogView) {
        auto* log = new CLog(services(), this);
        connect(log, &CLog::reflashRequested, this, &CMainFrame::onReflash);
        return log;
    }
    auto* picture = new PictureView(view_id, this);
    if (view_id == kConfigView) {
        connect(picture, &PictureView::reflashRequested, this, &CMainFrame::onReflash);
    }
    return picture;
}

void CMainFrame::switchView(int view_id) {
    // The first view is made before the window is shown.
    if (!isVisible() && view_) return;
    ConsoleView* next = createView(view_id);
    current_view_ = view_id;
    log_view_open_ = view_id == kLogView;
    view_ = next;
    setCentralWidget(next);  // the previous view is destroyed
    updateCommands();
}

void CMainFrame::openNavigationDialog(NavItem item) {
    switch (item) {
        case NavItem::kUserPassword:
            if (users_->CheckPrivilege(true)) users_->EditAccount();
            break;
        case NavItem::kImpedance: {
            if (!users_->CheckPrivilege(true)) break;
            // The level is read first; the dialog opens with whatever the
            // console holds when the host does not answer in time.
            session_->ReadSensitivity();
            // Rebuilt at every opening; modal without a nested event loop.
            // It receives the host's level reports from now until it closes.
            if (sp_impedance_) sp_impedance_->reject();
            auto* dialog = new CSpImpedance(services(), this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &QDialog::finished, this, [this, dialog] {
                if (sp_impedance_ == dialog) sp_impedance_ = nullptr;
            });
            sp_impedance_ = dialog;
            dialog->open();
            break;
        }
        case NavItem::kEquipment:
            // Modal without a nested event loop; each opening takes a fresh
            // working copy of the image.
            if (!dev_param_) dev_param_ = new CDevParamCfg(services(), this);
            dev_param_->openEditor();
            break;
        case NavItem::kFireMode:
            // Made once and reused; each opening takes a fresh working copy
            // of block 2 and shows host 1, contact 1.
            if (!fire_mode_) fire_mode_ = new CFireModeCfg(services(), this);
            fire_mode_->openEditor();
            break;
        case NavItem::kGroup:
            // Modal without a nested event loop; each opening takes a fresh
            // working copy of the image.
            if (!group_cfg_) group_cfg_ = new CGroupCfg(services(), this);
            group_cfg_->openEditor();
            break;
        case NavItem::kAudioPriority:
            // Made once and reused; each opening takes a fresh working copy
            // of block 5 and shows host 01.
            if (!audio_pri_) audio_pri_ = new CAudioPri(services(), this);
            audio_pri_->openEditor();
            break;
        case NavItem::kSystemTiming: {
            // Modal, without a nested event loop: the timer and the link's
            // notifications go on while it is open.
            auto* dialog = new CSysTiming(services(), session_->clock(), this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setModal(true);
            sys_timing_ = dialog;
            dialog->show();
            break;
        }
        default:
            // The other dialogs come with their own windows; until then the
            // item only moves the view.
            break;
    }
}

void CMainFrame::onLogin() {
    if (loggedIn()) return;
    if (!users_->Login()) return;
    session_->LoggedIn();
    setLinkIcon(kLinkIconUp);
    if (!timer2_->isActive()) timer2_->start();
    updateCommands();
    StartupSyncHooks hooks;
    hooks.main_window_visible = [this] { return isVisible(); };
    hooks.show_control_view = [this] { switchView(kControlView); };
    session_->ReadAfterLogin(std::move(hooks));
}

void CMainFrame::onLogout() {
    if (!loggedIn()) return;
    if (!users_->Logout()) return;
    session_->LoggedOut();
    timer2_->stop();
    handleMessage(WM_SWITCH_VIEW, static_cast<intptr_t>(NavItem::kOther));
    nav_->select(NavItem::kOther);
    setLinkIcon(kLinkIconNone);
    updateCommands();
}

void CMainFrame::onReflash() {
    session_->Reflash(current_view_);
}

void CMainFrame::onSave() {
    // The host's log, the history or the journal, as the log view shows it.
    LogListing listing;
    if (const auto* log = qobject_cast<const CLog*>(view_.data())) listing = log->listing();
    session_->Save(current_view_, std::move(listing));
}

void CMainFrame::onImport() {
    session_->Import(current_view_);
}

void CMainFrame::onFirmware() {
    if (!loggedIn()) return;
    // Made once: the chosen file and the discovered devices stay for the
    // whole run. Modal without a nested event loop; the firmware job runs
    // on the worker while it stays open.
    if (!fw_dn_) {
        FwDnLink hooks{core().devices(), [this] { return link().tries_left(); },
                       [this] { link().EndWaitFor(DISCOVER); }};
        fw_dn_ = new CFwDn(services(), std::move(hooks), this);
    }
    fw_dn_->openDialog();
}

void CMainFrame::onNetwork() {
    // Kept for the whole run, so that its working copies outlast a closing;
    // each opening starts from the settings in force. Modal without a
    // nested event loop.
    if (!net_card_) {
        net_card_ =
            new CNetCard(services(), link().settings(), LocalAdapters{local_adapters_}, this);
    }
    net_card_->openDialog();
}

void CMainFrame::onAbout() {
    QMessageBox box(QMessageBox::NoIcon, tr("About Qavo"),
                    tr("Emergency Voice Alarm System ( Trigger Version 1.1.0 )"), QMessageBox::Ok,
                    this);
    box.setIconPixmap(windowIcon().pixmap(48, 48));
    box.exec();
}

void CMainFrame::tick() {
    const TickOutcome outcome = session_->Tick();
    if (!outcome.message.empty()) statusBar()->showMessage(QString::fromStdString(outcome.message));
    clock_pane_->setText(QString::fromStdString(outcome.clock_text));
    if (outcome.show_link_state) showLinkState();
}

void CMainFrame::showLinkState() {
    setLinkIcon(session_->LinkUp() ? kLinkIconUp : kLinkIconDown);
    fault_warning_->update();                    // a link down counts as the main host off line
    if (view_) view_->notify(WM_LINK_STATE, 0);  // its band shows at once
}

void CMainFrame::setLinkIcon(int icon) {
    link_icon_ = icon;
    link_pane_->setPixmap(LinkPixmap(icon));
    link_pane_->setToolTip(icon == kLinkIconUp     ? tr("The host answers")
                           : icon == kLinkIconDown ? tr("The host does not answer")
                                                   : tr("Nobody is logged in"));
}

bool CMainFrame::timerRunning() const {
    return timer2_->isActive();
}
QString CMainFrame::clockText() const {
    return clock_pane_->text();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (users_->CheckPrivilege(false)) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace qavo
