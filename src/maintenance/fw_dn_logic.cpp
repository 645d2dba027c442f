/*
 * Implements FwDnLogic. The two lists stay sorted through Insert, and each selection is an index
 * kept pointing at the same entry as entries come and go. seen_ counts how many entries of the
 * shared DeviceList the equipment list has taken, so each announcement adds only the new ones. The
 * tickets of the last discovery and the last firmware job decide whether a refresh may go on and
 * whether Exit ends a wait.
 */
#include "maintenance/fw_dn_logic.h"

#include <algorithm>

#include "link/firmware_transfer.h"
#include "link/frame.h"

namespace qavo {

namespace {

BoxRequest Refusal(const char* text, const char* caption, BoxIcon icon) {
    return BoxRequest{text, caption, BoxButtons::kOk, icon, false};
}

}  // namespace

bool DeviceEntryLess(const std::string& a, const std::string& b) {
    // Plain string comparison: '1' sorts before '9', so "...1.10" comes before "...1.9".
    return a < b;
}

FileRequest FwDnLogic::BinaryFileRequest() {
    FileRequest request;
    request.mode = FileRequest::Mode::kOpen;
    request.filter = "Binary file(*.bin)|*.bin";
    request.hide_read_only = true;
    return request;
}

void FwDnLogic::Open(bool link_up) {
    // seen_ is reset to 0 so that DevicesAnnounced takes every discovered device again. path_ is
    // kept.
    equipment_.clear();
    update_.clear();
    equipment_selection_.reset();
    update_selection_.reset();
    seen_ = 0;
    DevicesAnnounced();
    default_visible_ = !link_up;
}

void FwDnLogic::FileChosen(const std::optional<std::string>& path) {
    // A cancel or an empty answer keeps the previous file.
    if (path && !path->empty()) path_ = *path;
}

void FwDnLogic::Select(List list, std::optional<size_t> row) {
    // A row past the end counts as no selection.
    if (row && *row >= Entries(list).size()) row.reset();
    Selection(list) = row;
}

void FwDnLogic::DoubleClick(List list, size_t row) {
    if (row >= Entries(list).size()) return;
    Selection(list) = row;
    Move(list);
}

void FwDnLogic::Move(List from) {
    std::vector<std::string>& source = Entries(from);
    if (source.empty()) return;
    std::optional<size_t>& selected = Selection(from);
    // With no valid selection, the first entry moves. For example, equipment [A, B, C] with 1
    // selected moves B and leaves [A, C] with 0 selected.
    if (!selected || *selected >= source.size()) selected = 0;
    std::string entry = std::move(source[*selected]);
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(*selected));
    selected = source.empty() ? std::nullopt : std::optional<size_t>(0);
    Insert(from == List::kEquipment ? List::kUpdate : List::kEquipment, std::move(entry));
}

void FwDnLogic::Insert(List list, std::string entry) {
    std::vector<std::string>& entries = Entries(list);
    // upper_bound puts an entry after any equal ones, so duplicate announcements keep their
    // arrival order.
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry, DeviceEntryLess);
    const auto index = static_cast<size_t>(at - entries.begin());
    entries.insert(at, std::move(entry));
    std::optional<size_t>& selected = Selection(list);
    // If the selection was at or past the insertion point, it shifts along with its entry. With 1
    // selected and an insert at 0, the selection becomes 2.
    if (selected && *selected >= index) ++*selected;
}

Job FwDnLogic::Refresh() {
    // Empties the shared discovered-device list as well. The update list is left alone.
    devices_.Clear();
    equipment_.clear();
    equipment_selection_.reset();
    seen_ = 0;
    Job job;
    job.job_kind = JobKind::kSingle;
    job.job_op = DISCOVER;
    return job;
}

void FwDnLogic::DevicesAnnounced() {
    const std::vector<std::string> entries = devices_.Entries();
    // If the shared list now holds fewer entries than were taken, it was cleared elsewhere, so the
    // equipment list is rebuilt from the start.
    if (entries.size() < seen_) {
        // Emptied behind this dialog's back: start again from what it holds.
        equipment_.clear();
        equipment_selection_.reset();
        seen_ = 0;
    }
    // Only the entries past seen_ are new. With seen_ 3 and 5 entries, entries 3 and 4 are
    // inserted.
    for (size_t i = seen_; i < entries.size(); ++i)
        Insert(List::kEquipment, entries[i]);
    seen_ = entries.size();
}

std::optional<BoxRequest> FwDnLogic::AddDefault(bool link_up) {
    if (link_up) {
        return Refusal("Use only when it is unable to establish a connection with the system host!",
                       "Error prompt", BoxIcon::kWarning);
    }
    if (!equipment_.empty()) {
        return Refusal("You have added a device address!", "Error prompt", BoxIcon::kWarning);
    }
    // The default entry goes into the shared list, and DevicesAnnounced then brings it into the
    // equipment list like any announced device.
    devices_.Append(FormatDeviceEntry(kDefaultDeviceAddress, 0, 0));
    DevicesAnnounced();
    return std::nullopt;
}

FwDnLogic::UpdateStep FwDnLogic::Update() {
    // The file is checked before the update list, so only one refusal is ever shown.
    if (path_.empty()) {
        return {Refusal("Please choose a binary file.", kFirmwareCaption, BoxIcon::kError), {}};
    }
    if (update_.empty()) {
        return {Refusal("Please select the IP address of the update device.", kFirmwareCaption,
                        BoxIcon::kError),
                {}};
    }
    if (!update_selection_) update_selection_ = 0;
    Job job;
    job.job_kind = JobKind::kFirmware;
    job.firmware_devices = update_;
    job.firmware_path = path_;
    // Keeps the job's own copy of the entries, in order, so FirmwareDevice can map the job's
    // positions back to the list after the operator moves things around.
    job_devices_ = update_;
    return {std::nullopt, std::move(job)};
}

void FwDnLogic::FirmwareDevice(size_t index) {
    if (index >= job_devices_.size()) return;
    // A device announced twice is in the list twice: the job's n-th copy of
    // an entry is the list's n-th.
    const std::string& entry = job_devices_[index];
    // Counts the copies of this entry that come before `index`. For job [A, B, A] and index 2,
    // copy is 1, so the second A in update_ is selected. If no matching entry remains, the
    // selection is left as it is.
    auto copy = std::count(job_devices_.begin(),
                           job_devices_.begin() + static_cast<std::ptrdiff_t>(index), entry);
    for (size_t i = 0; i < update_.size(); ++i) {
        if (update_[i] != entry) continue;
        if (copy-- == 0) {
            update_selection_ = i;
            return;
        }
    }
}

std::optional<BoxRequest> FwDnLogic::RefreshRefusal() const {
    // A refresh is allowed when no firmware job was queued or its done event is already signalled.
    if (!update_job_ || update_job_->job_done_event.IsSignalled()) return std::nullopt;
    return Refusal("A firmware update is in progress: refresh the devices once it is over.",
                   kFirmwareCaption, BoxIcon::kWarning);
}

bool FwDnLogic::ExitEndsWait(int tries_left) const {
    // All three must hold: a request is still trying, a discovery was queued from here, and that
    // discovery has not finished.
    return tries_left > 0 && discovery_ && !discovery_->job_done_event.IsSignalled();
}

}  // namespace qavo
