#include "shell/qavo_app.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "shell/main_frame.h"
#include "ui/gui_dispatch.h"
#include "ui/qt_prompter.h"

namespace qavo {

CQavoApp::CQavoApp()
    : dispatch_(std::make_unique<GuiDispatch>()),
      prompter_(std::make_unique<QtPrompter>(*dispatch_)) {}

CQavoApp::~CQavoApp() {
    frame_.reset();
    database_.Close();
}

bool CQavoApp::Start(const std::string& database, std::string tightened) {
    // A database that cannot be opened is reported; the console runs on
    // without it.
    database_.OpenDatabase(*prompter_, database);
    if (!database_.tightened().empty()) {
        if (!tightened.empty()) tightened += "\n";
        tightened += database_.tightened();
    }
    // A socket failure ends the console, but never with std::exit while the
    // worker and the receive loops run: the event loop is asked to end, and
    // the main window stops the threads as it goes; a failure while the
    // window is made ends Start.
    auto exit_process = [this](int code) {
        exit_code_ = code;
        QMetaObject::invokeMethod(
            qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
    CMainFrame::Deps deps{sockets_, database_, Timings{}, exit_process, {}, nullptr,
                          nullptr,  nullptr,   {}};
    frame_ = std::make_unique<CMainFrame>(deps);
    if (exit_code_) {
        frame_.reset();
        return false;
    }
    frame_->showMaximized();
    // Files that other users of the PC could read, now kept to their owner:
    // said once, as the next start finds them closed.
    if (!tightened.empty()) {
        prompter_->Tell({tightened, kAppTitle, BoxButtons::kOk, BoxIcon::kInformation});
    }
    return true;
}

}  // namespace qavo
