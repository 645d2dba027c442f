/*
 * Runs an editor's write to the host as one blocking step. It shows progress sized by ChunksOf,
 * pauses, requests the write and waits for that job's own done event. It then closes the progress,
 * journals BlocksOf with the outcome, and shows a single success or failure box.
 */
#include "editors/send_edited_blocks_logic.h"

namespace qavo {

int ChunksOf(WindowMessage request) {
    switch (request) {
        case WM_WRITE_EQUIPMENT:
            return 44;
        case WM_WRITE_FIRE_ALARM:
        case WM_WRITE_GROUPS:
            return 4;
        case WM_WRITE_AUDIO_PRIORITY:
            return 1;
        default:
            return 0;
    }
}

const char* BlocksOf(WindowMessage request) {
    switch (request) {
        case WM_WRITE_EQUIPMENT:
            return "blocks 0 and 1 (equipment parameters)";
        case WM_WRITE_FIRE_ALARM:
            return "block 2 (fire alarm)";
        case WM_WRITE_GROUPS:
            return "block 4 (grouping)";
        case WM_WRITE_AUDIO_PRIORITY:
            return "block 5 (audio priority)";
        default:
            return "no block";
    }
}

bool SendEditedBlocks(const EditorSendContext& context, WindowMessage request,
                      std::chrono::milliseconds limit) {
    // With no wait function given, the calling thread blocks.
    const WaitFunction wait = context.wait ? context.wait : WaitFunction(BlockingWait);
    const ProgressSession session = BeginProgress(context.progress, context.bus,
                                                  ProgressState::kWritingToHost, ChunksOf(request));
    // The pause lets the dialog show itself; the GUI keeps running meanwhile.
    const Completion never;
    wait(never, context.timings.editor_progress_pause);

    bool ok = false;
    const char* outcome = "not sent";
    // An empty handle means nothing was queued, and the outcome stays "not sent".
    if (JobHandle ticket = context.request(request, session)) {
        if (!wait(ticket->job_done_event, limit)) {
            outcome = "no answer in time";
        } else if (ticket->job_result == -1) {
            outcome = "failed";
        } else {
            ok = true;
            outcome = "written";
        }
    }
    // The progress closes on every path, before the note and the box.
    CloseProgressNow(context.progress, context.bus, session);
    if (context.journal) {
        context.journal(JournalNote{std::string(kJournalApplication),
                                    std::string(BlocksOf(request)) + ": " + outcome, std::nullopt});
    }
    context.prompter.Ask(
        ok ? BoxRequest{kSyncDoneText, kAppTitle, BoxButtons::kOk, BoxIcon::kNone, true}
           : BoxRequest{kSyncFailedText, kAppTitle, BoxButtons::kOk, BoxIcon::kWarning, true});
    return ok;
}

}  // namespace qavo
