#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/console_session.h"
#include "app/credentials_prompt.h"
#include "editors/sp_impedance.h"
#include "platform/code_page.h"
#include "platform/fault_sound.h"
#include "ui/console_view.h"
#include "ui/gui_dispatch.h"
#include "ui/qt_prompter.h"
#include "ui/qt_ui_bus.h"

class QAction;
class QSettings;
class QLabel;
class QTimer;

namespace qavo {

class CAudioPri;
class CDevParamCfg;
class CFireModeCfg;
class CGroupCfg;
class CFwDn;
class CNetCard;

class CFaultWarning;
class CFileView;
class CMsgInfo;
class ConsoleDatabase;
class UserCommands;

// The user-profile key under which the look is kept (with its trailing blank).
inline constexpr const char* kProfileKey = "Kesto Emergency Voice Alarm System ";

// Icons of the link pane of the status bar.
enum LinkIcon : int { kLinkIconNone = 401, kLinkIconUp = 397, kLinkIconDown = 398 };

// The main window: it holds the console session (the core, the login state,
// the journal and the decisions behind the commands) for the whole run, and
// shows one central view at a time, the navigation pane, the bars and the
// dialogs. It hands the operator's commands and the link's notifications to
// the session and shows what the session says.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    struct Deps {
        SocketFactory& sockets;
        ConsoleDatabase& database;
        Timings timings;
        HostLink::ExitFunction exit_process;
        HostLink::Options link_options;
        // Tests answer boxes, file choosers and the login dialogs; null:
        // the real boxes and dialogs.
        Prompter* prompter = nullptr;
        FilePicker* files = nullptr;
        CredentialsPrompt* credentials = nullptr;
        // Where the application look is kept; empty: the user profile.
        QString settings_file;
        // What sounds the fault warning; null: the PC's bell.
        FaultSound* fault_sound = nullptr;
    };

    explicit CMainFrame(Deps deps, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Commands of the menu and the toolbar.
    void onLogin();
    void onLogout();
    void onReflash();
    void onAbout();
    // Firmware (toolbar): the firmware download dialog, while logged in.
    void onFirmware();
    // Network parameters (toolbar): the network parameter dialog, logged in or not.
    void onNetwork();
    // Save: the configuration file, or the log export with the log view.
    void onSave();
    // Import: the configuration file, with the configuration view.
    void onImport();
    void applyLook(int look_id);
    // The code page of names (View menu): kept in the profile, and the
    // current view shows its names again. An unknown id picks the default.
    void applyCodePage(const std::string& id);

    // A custom message to the main window, on the GUI thread: the session
    // handles it (ConsoleSession::Handle), the window shows what it leaves.
    void handleMessage(WindowMessage message, intptr_t wparam);
    // A block write of an editor (ConsoleSession::RequestWrite).
    JobHandle requestWrite(WindowMessage message, ProgressSession session);
    // Switches the central view to `view_id`; always a new view.
    void switchView(int view_id);
    // One tick of the one-second timer.
    void tick();
    void showLinkState();
    // A row of the operator journal (ConsoleSession::Record); a status-bar
    // pane shows how many rows wait to be written.
    void record(JournalNote note);
    // Writes the journal rows kept (a timer of its own calls it every
    // second while rows wait).
    void flushJournal();
    // The journal rows waiting to be written.
    std::size_t journalKept() const;
    // The PC's clock in seconds since 1970 (tests give their own).
    void setClock(std::function<long long()> now) { session_->SetClock(std::move(now)); }

    int currentView() const { return current_view_; }
    ConsoleView* view() const { return view_; }
    int linkIcon() const { return link_icon_; }
    int look() const { return look_; }
    const CodePage& codePage() const { return code_page_; }
    bool timerRunning() const;
    QString clockText() const;
    QAction* action(int command) const;
    CFileView* navigation() const { return nav_; }
    // The fault warning: its sound, status-bar pane, Silence and setting.
    CFaultWarning* faultWarning() const { return fault_warning_; }
    CMsgInfo* progressDialog() const { return msg_info_; }
    // The system timing dialog while it is open.
    QDialog* sysTimingDialog() const { return sys_timing_; }
    // The sensitivity dialog while it is open.
    CSpImpedance* sensitivityDialog() const { return sp_impedance_; }
    // The equipment parameter editor, made at its first opening and reused.
    CDevParamCfg* equipmentDialog() const { return dev_param_; }
    // The fire alarm configuration editor, made at its first opening and reused.
    CFireModeCfg* fireModeDialog() const { return fire_mode_; }
    // The grouping editor, made at its first opening and reused.
    CGroupCfg* groupDialog() const { return group_cfg_; }
    // The audio priority editor, made at its first opening and reused.
    CAudioPri* audioPriorityDialog() const { return audio_pri_; }
    // The firmware download dialog, made at its first opening and reused.
    CFwDn* firmwareDialog() const { return fw_dn_; }
    // The network parameter dialog, made at its first opening and kept.
    CNetCard* networkDialog() const { return net_card_; }
    ConsoleSession& consoleSession() { return *session_; }
    ConsoleServices& services() { return session_->services(); }
    UserSession& session() { return session_->user(); }
    SystemModel& model() { return session_->model(); }
    CommandJob& jobs() { return session_->jobs(); }
    HostLink& link() { return session_->link(); }
    ConsoleCore& core() { return session_->core(); }
    // How the GUI thread waits for a job or a writer: the progress dialog
    // of the exchange, if one is open, shows first; the event loop runs on;
    // the operator's input to the windows already open has no effect until
    // the wait ends.
    bool waitOnGui(const Completion& done, std::chrono::milliseconds limit);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Whether an operator is logged in; nobody while the window is being
    // built, before the session starts.
    bool loggedIn() const { return session_ && session_->logged_in(); }
    void createBars();
    void createMenusAndToolbar();
    void updateCommands();
    // Shows what a journal write left: the pane, the timer, the status-bar
    // message.
    void showJournal(const JournalShown& shown);
    void deliver(UiTarget target, WindowMessage message, intptr_t wparam);
    void openNavigationDialog(NavItem item);
    void setLinkIcon(int icon);
    ConsoleView* createView(int view_id);
    // Where the look is kept: the user profile, or the file given for tests.
    QSettings* profile() const;

    Deps deps_;
    GuiDispatch dispatch_;
    QtPrompter qt_prompter_;
    QtFilePicker qt_files_;
    QtUiBus bus_;
    Prompter& prompter_;
    FilePicker& files_;
    std::unique_ptr<CredentialsPrompt> own_credentials_;
    CredentialsPrompt* credentials_ = nullptr;

    // The core, the login state, the journal and the decisions; after the
    // bus and the prompter it uses, so it stops before they go.
    std::unique_ptr<ConsoleSession> session_;
    std::unique_ptr<UserCommands> users_;
    // The pane that shows the journal rows kept, and the timer that writes them.
    QLabel* journal_pane_ = nullptr;
    QTimer* journal_timer_ = nullptr;
    std::vector<uint32_t> local_adapters_;

    CFileView* nav_ = nullptr;
    CMsgInfo* msg_info_ = nullptr;
    QPointer<ConsoleView> view_;
    int current_view_ = kOtherView;
    bool log_view_open_ = false;
    int link_icon_ = kLinkIconNone;
    int look_ = 210;
    CodePage code_page_;
    std::map<std::string, QAction*> code_page_actions_;
    QLabel* clock_pane_ = nullptr;
    QLabel* link_pane_ = nullptr;
    QTimer* timer2_ = nullptr;
    QPointer<QDialog> sys_timing_;
    QPointer<CSpImpedance> sp_impedance_;  // while open, kSensitivityDialog
    CDevParamCfg* dev_param_ = nullptr;
    CFireModeCfg* fire_mode_ = nullptr;
    CGroupCfg* group_cfg_ = nullptr;
    CAudioPri* audio_pri_ = nullptr;
    CFwDn* fw_dn_ = nullptr;  // while visible, kFirmwareDialog
    CNetCard* net_card_ = nullptr;
    std::map<int, QAction*> actions_;
    std::unique_ptr<FaultSound> own_fault_sound_;
    CFaultWarning* fault_warning_ = nullptr;
};

}  // namespace qavo
