#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "model/progress_state.h"
#include "model/system_model.h"
#include "persistence/log_listing.h"
#include "persistence/operator_journal.h"
#include "platform/completion.h"
#include "platform/file_picker.h"
#include "platform/prompter.h"
#include "platform/ui_bus.h"

namespace qavo {

class ConsoleDatabase;

// The Save and Import commands of the main window: the configuration file
// with the configuration view, the log export with the log view.

inline constexpr const char* kConfigFileFilter = "QAVO configuration file.(*.cfg)|*.cfg";
inline constexpr const char* kLogWorkbookFilter = "Excel File(*.xlsx)|*.xlsx";
inline constexpr const char* kSavedText = "Current configuration saved successfully completed!";
inline constexpr const char* kImportedText =
    "QAVO system configuration information is imported successfully completed.";

// The chooser of each command; the name is used as the operator gives it.
FileRequest ConfigFileRequest(FileRequest::Mode mode);
FileRequest LogWorkbookRequest();

// The boxes of the commands.
BoxRequest InfoBox(std::string text);
BoxRequest SaveFailedBox(const std::string& error);
BoxRequest ImportFailedBox(const std::string& error);
// A file that is not exactly one configuration: `error` names it and its size.
BoxRequest NotAConfigFileBox(const std::string& error);
BoxRequest ExportFailedBox(const std::string& error);
BoxRequest ReplaceQuestion(const std::string& path);
// The export of `rows` rows of `source` would not fit in a worksheet.
BoxRequest TooManyRowsBox(LogSource source, std::int64_t rows);

// Save with the configuration view: the five blocks, copied under the model
// lock, go to the chosen file; then the completion or the error. The
// journal notes the file and the outcome before the box shows.
void SaveConfiguration(SystemModel& model, FilePicker& files, Prompter& prompter,
                       const JournalFunction& journal = {});

// Import with the configuration view: the file is read whole first, then
// laid over the image under the model lock, then the completion shows. A
// file that cannot be read, or is not exactly one configuration, changes
// nothing and shows one box that says why instead. The journal notes the
// file and the outcome before the box shows.
void ImportConfiguration(SystemModel& model, FilePicker& files, Prompter& prompter,
                         const JournalFunction& journal = {});

struct LogExportContext {
    ConsoleDatabase& database;
    ProgressState& progress;
    UiBus& bus;
    FilePicker& files;
    Prompter& prompter;
    // How the calling thread waits for the writer of the workbook; the GUI
    // thread runs its event loop meanwhile. Empty: the calling thread blocks.
    WaitFunction wait;
    // What the log view lists, with its filter.
    LogListing listing;
    // Takes the journal's note of the export, before the last box shows.
    JournalFunction journal;
};

// Save with the log view: a workbook written on a thread of its own under
// the progress dialog. With the host's log, every row of the table `log`,
// whatever the view filters. With the history or the journal, every row the
// view's filter selects, read by the calling thread page by page while the
// writer writes the pages before; more rows than a worksheet holds are
// refused before anything is written.
void ExportLog(const LogExportContext& context);

}  // namespace qavo
