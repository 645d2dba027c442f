#include "persistence/file_commands.h"

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "persistence/config_file.h"
#include "persistence/log_export.h"
#include "persistence/log_table.h"

namespace qavo {
namespace {

// The history and the journal are read this many rows at a time for an
// export, and the reader keeps at most this many pages ahead of the writer:
// a few thousand rows in memory, never the whole listing.
constexpr std::size_t kExportPageRows = 2000;
constexpr std::size_t kPagesAhead = 4;

// The rows a worksheet holds under its header.
constexpr std::int64_t kSheetMaxDataRows = static_cast<std::int64_t>(kSheetMaxRows) - 1;

// "1,048,575"
std::string WithThousands(std::int64_t value) {
    std::string digits = std::to_string(value);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    for (std::size_t at = digits.size(); at > first + 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

// Pages of a listing on their way from the thread that reads the database
// (the GUI thread, whose connection it is) to the thread that writes the
// workbook. The reader never blocks here: when it is far enough ahead it
// waits on a completion through the context's wait function, so that the
// GUI thread's event loop keeps running.
class PageHandoff {
  public:
    // The writer's side: the next page, waiting for it; an empty page once
    // the reader has ended and every page was taken. Throws when the reader
    // gave up, so that no workbook is completed without its rows.
    std::vector<SheetRow> Take() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !pages_.empty() || ended_; });
        if (abandoned_) throw std::runtime_error(*abandoned_);
        std::vector<SheetRow> page;
        if (!pages_.empty()) {
            page = std::move(pages_.front());
            pages_.pop_front();
        }
        MadeRoom();
        return page;
    }
    // The writer takes no more pages: it has written them all, or failed.
    void Leave() {
        std::lock_guard lock(mutex_);
        left_ = true;
        pages_.clear();
        MadeRoom();
    }

    // The reader's side: nothing when a page may be put now, else what to
    // wait for (the writer takes a page or leaves).
    std::shared_ptr<const Completion> Room() {
        std::lock_guard lock(mutex_);
        if (left_ || pages_.size() < kPagesAhead) return nullptr;
        room_ = std::make_shared<Completion>();
        return room_;
    }
    bool WriterLeft() const {
        std::lock_guard lock(mutex_);
        return left_;
    }
    void Put(std::vector<SheetRow> page) {
        std::lock_guard lock(mutex_);
        if (left_ || page.empty()) return;
        pages_.push_back(std::move(page));
        arrived_.notify_one();
    }
    // No more pages follow. The first call counts.
    void End() { Finish(std::nullopt); }
    void Abandon(std::string reason) { Finish(std::move(reason)); }

  private:
    void Finish(std::optional<std::string> abandoned) {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        ended_ = true;
        abandoned_ = std::move(abandoned);
        arrived_.notify_one();
    }
    // Under the lock.
    void MadeRoom() {
        if (room_) room_->Signal();
        room_.reset();
    }

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::vector<SheetRow>> pages_;
    std::shared_ptr<Completion> room_;
    bool left_ = false;
    bool ended_ = false;
    std::optional<std::string> abandoned_;
};

bool WaitOn(const LogExportContext& context, const Completion& completion) {
    constexpr std::chrono::milliseconds kLimit(1000);
    return context.wait ? context.wait(completion, kLimit) : BlockingWait(completion, kLimit);
}

// Writes with `write` on a thread of its own under the progress dialog,
// while the calling thread runs `meanwhile` (it must not throw) and then
// waits for the writer. The progress dialog is closed when this returns.
FileResult WriteUnderProgress(const LogExportContext& context, const std::string& path,
                              const std::function<FileResult()>& write,
                              const std::function<void()>& meanwhile) {
    const ProgressSession session =
        BeginProgress(context.progress, context.bus, ProgressState::kSavingLog, 0);
    FileResult result = FileResult::Failure(path + ": the export did not run");
    Completion done;
    try {
        std::thread writer([&] {
            try {
                result = write();
            } catch (const std::exception& e) {
                result = FileResult::Failure(path + ": " + e.what());
            }
            done.Signal();
        });
        if (meanwhile) meanwhile();
        while (!WaitOn(context, done)) {
        }
        writer.join();
    } catch (const std::system_error& e) {
        result = FileResult::Failure(path + ": " + e.what());
    }
    CloseProgressNow(context.progress, context.bus, session);
    return result;
}

// Tells the journal what was exported where, and whether it was.
void NoteExport(const LogExportContext& context, const std::string& path,
                const FileResult& result) {
    if (!context.journal) return;
    const char* what = context.listing.source == LogSource::kHostLog   ? "host log"
                       : context.listing.source == LogSource::kHistory ? "event history"
                                                                       : "operator journal";
    context.journal({std::string(kJournalLogExported),
                     std::string(what) + " to " + path +
                         (result.ok ? std::string() : ": not saved: " + result.error),
                     std::nullopt});
}

// The host's log: the whole table, whatever the log view filters; after a
// database error the rows read so far.
void ExportHostLog(const LogExportContext& context, const std::string& path) {
    LogRows log = LoadLog(context.database);
    if (log.status != DbStatus::kOk) context.prompter.Ask(InfoBox(kDatabaseErrorText));
    const FileResult result =
        WriteUnderProgress(context, path, [&] { return ExportLogWorkbook(path, log.rows); }, {});
    NoteExport(context, path, result);
    context.prompter.Ask(result.ok ? InfoBox(kSavedText) : ExportFailedBox(result.error));
}

// The history or the journal: every row the view's filter selects. As with
// the host's log, a database error is shown once and the rows read before
// it are written.
void ExportListing(const LogExportContext& context, const std::string& path) {
    const LogListing& listing = context.listing;
    const ListingCount counted = CountListing(context.database, listing);
    bool database_failed = counted.status != DbStatus::kOk;
    if (database_failed) {
        context.prompter.Ask(InfoBox(kDatabaseErrorText));
    } else if (counted.count > kSheetMaxDataRows) {
        context.prompter.Ask(TooManyRowsBox(listing.source, counted.count));
        return;
    }

    PageHandoff handoff;
    const SheetLayout layout{ListingSheetName(listing.source), ListingColumns(listing.source)};
    auto write = [&] {
        struct Leave {
            PageHandoff& handoff;
            ~Leave() { handoff.Leave(); }
        } leave{handoff};
        std::vector<SheetRow> page;
        return ExportWorkbook(path, layout, [&] {
            page = handoff.Take();
            return std::span<const SheetRow>(page);
        });
    };
    bool page_failed = false;
    auto read = [&] {
        try {
            std::optional<HistoryKey> after;
            for (bool more = true; more && !handoff.WriterLeft();) {
                if (const auto room = handoff.Room()) {
                    WaitOn(context, *room);
                    continue;
                }
                ListingPage page =
                    LoadListingPage(context.database, listing, after, kExportPageRows);
                page_failed = page.status != DbStatus::kOk;
                more = !page_failed && !page.at_end && page.last.has_value();
                after = std::move(page.last);
                handoff.Put(std::move(page.rows));
            }
            handoff.End();
        } catch (const std::exception& e) {
            handoff.Abandon(e.what());
        }
    };
    const FileResult result = WriteUnderProgress(context, path, write, read);
    if (page_failed && !database_failed) context.prompter.Ask(InfoBox(kDatabaseErrorText));
    NoteExport(context, path, result);
    context.prompter.Ask(result.ok ? InfoBox(kSavedText) : ExportFailedBox(result.error));
}

}  // namespace

FileRequest ConfigFileRequest(FileRequest::Mode mode) {
    FileRequest request;
    request.mode = mode;
    request.filter = kConfigFileFilter;
    return request;
}

FileRequest LogWorkbookRequest() {
    FileRequest request;
    request.mode = FileRequest::Mode::kSave;
    request.filter = kLogWorkbookFilter;
    return request;
}

BoxRequest InfoBox(std::string text) {
    return {std::move(text), kAppTitle, BoxButtons::kOk, BoxIcon::kNone};
}

BoxRequest SaveFailedBox(const std::string& error) {
    return {"The configuration file could not be saved.\n" + error, kAppTitle, BoxButtons::kOk,
            BoxIcon::kError};
}

BoxRequest ImportFailedBox(const std::string& error) {
    return {"The configuration file could not be read.\n" + error, kAppTitle, BoxButtons::kOk,
            BoxIcon::kError};
}

BoxRequest NotAConfigFileBox(const std::string& error) {
    return {error + "\nNothing was imported.", kAppTitle, BoxButtons::kOk, BoxIcon::kWarning};
}

BoxRequest ExportFailedBox(const std::string& error) {
    return {"The system log could not be exported.\n" + error, kAppTitle, BoxButtons::kOk,
            BoxIcon::kError};
}

BoxRequest ReplaceQuestion(const std::string& path) {
    return {path + " already exists.\nDo you want to replace it?", kAppTitle, BoxButtons::kYesNo,
            BoxIcon::kQuestion};
}

BoxRequest TooManyRowsBox(LogSource source, std::int64_t rows) {
    const char* what = source == LogSource::kJournal ? "operator journal" : "event history";
    const char* filters = source == LogSource::kJournal
                              ? "the days or the text to find"
                              : "the log type, the days or the text to find";
    std::string text = "The filter selects " + WithThousands(rows) + " rows of the " + what;
    text += ", more than the " + WithThousands(kSheetMaxDataRows);
    text += " rows a worksheet holds under its header. Nothing was saved.\n";
    text += std::string("Narrow the filter (") + filters + ") and save again.";
    return {std::move(text), kAppTitle, BoxButtons::kOk, BoxIcon::kWarning};
}

void SaveConfiguration(SystemModel& model, FilePicker& files, Prompter& prompter,
                       const JournalFunction& journal) {
    const auto path = files.Pick(ConfigFileRequest(FileRequest::Mode::kSave));
    if (!path) return;
    std::vector<uint8_t> bytes;
    {
        auto lock = model.Lock();
        bytes = EncodeConfigFile(model.image);
    }
    const FileResult saved = ReplaceFileContent(*path, bytes);
    if (journal) {
        journal({std::string(kJournalConfigSaved),
                 saved.ok ? *path : *path + ": not saved: " + saved.error, std::nullopt});
    }
    prompter.Ask(saved.ok ? InfoBox(kSavedText) : SaveFailedBox(saved.error));
}

void ImportConfiguration(SystemModel& model, FilePicker& files, Prompter& prompter,
                         const JournalFunction& journal) {
    const auto path = files.Pick(ConfigFileRequest(FileRequest::Mode::kOpen));
    if (!path) return;
    const ConfigFileBytes file = ReadConfigFile(*path);
    if (file.result.ok) {
        auto lock = model.Lock();
        ApplyConfigFile(file.bytes, model.image);
    }
    if (journal) {
        journal({std::string(kJournalConfigImported),
                 file.result.ok ? *path : *path + ": not imported: " + file.result.error,
                 std::nullopt});
    }
    if (!file.result.ok) {
        prompter.Ask(file.not_a_configuration ? NotAConfigFileBox(file.result.error)
                                              : ImportFailedBox(file.result.error));
        return;
    }
    prompter.Ask(InfoBox(kImportedText));
}

void ExportLog(const LogExportContext& context) {
    const auto path = context.files.Pick(LogWorkbookRequest());
    if (!path) return;
    // Only a file is replaced (where a link leads, too); anything else under
    // the name is refused by the export, without a question first.
    struct stat info {};
    if (::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        context.prompter.Ask(ReplaceQuestion(*path)) != BoxAnswer::kYes) {
        return;
    }
    if (context.listing.source == LogSource::kHostLog) {
        ExportHostLog(context, *path);
    } else {
        ExportListing(context, *path);
    }
}

}  // namespace qavo
