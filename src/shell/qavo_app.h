#pragma once

#include <memory>
#include <optional>

#include "persistence/console_database.h"
#include "platform/udp_socket.h"

namespace qavo {

class CMainFrame;
class GuiDispatch;
class QtPrompter;
class CredentialsPrompt;

// The application: opens the database (the console runs on without one),
// then makes and shows the main window maximised.
class CQavoApp {
  public:
    CQavoApp();
    ~CQavoApp();
    // Opens `database` (see ChooseDatabaseLocation) and shows the window;
    // `tightened` (the data folder's, DatabaseLocation) and the database's
    // own are said in a box once the window shows. False when the console
    // must end at once (its sockets failed): the threads have stopped by
    // then, and exitCode() tells the status.
    bool Start(const std::string& database = kDatabaseFileName, std::string tightened = {});
    int exitCode() const { return exit_code_.value_or(1); }
    CMainFrame* mainFrame() const { return frame_.get(); }

  private:
    PosixSocketFactory sockets_;
    ConsoleDatabase database_;
    std::unique_ptr<GuiDispatch> dispatch_;
    std::unique_ptr<QtPrompter> prompter_;
    std::unique_ptr<CredentialsPrompt> credentials_;
    std::unique_ptr<CMainFrame> frame_;
    std::optional<int> exit_code_;
};

}  // namespace qavo
