/*
 * Decodes the packed status bytes the host reports and takes the confirmed equipment from a
 * parameter image; an index out of range reads as normal instead of touching the arrays.
 */
#include "model/live_status.h"

#include "model/system_model.h"

#include <algorithm>

namespace qavo {

LineState LiveStatus::ZoneLine(unsigned host, unsigned zone, SpeakerLine line) const {
    if (host >= kMaxHosts || zone >= kZonesPerHost) return LineState::kNormal;
    uint8_t byte = zone_lines[host][zone / 2];
    // Two zones share a byte and each has two bits per line, A low and B above it; e.g. zone 3
    // with byte 0x90 gives nibble 9, so A is 1 (short) and B is 2 (open).
    uint8_t nibble = (zone % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
    uint8_t bits = (line == SpeakerLine::kA) ? (nibble & 0x03) : ((nibble >> 2) & 0x03);
    return static_cast<LineState>(bits);
}

ContactState LiveStatus::Contact(unsigned host, unsigned input) const {
    if (host >= kMaxHosts || input >= 8) return ContactState::kNormal;
    return static_cast<ContactState>((contact_inputs[host] >> (2 * input)) & 0x03);
}

ConfirmedEquipment ConfirmedEquipment::Of(const ParamImage& image) {
    ConfirmedEquipment c;
    c.hosts = image.BoundedHostCount();
    c.consoles = image.BoundedPagingCount();
    for (unsigned h = 0; h < kMaxHosts; ++h) {
        c.zone_work_enable[h] = static_cast<uint8_t>(image.Get(fields::zone_work_enable, h));
    }
    return c;
}

size_t LiveStatus::HostLogRecordCount() const {
    size_t count = host_log[0] | (size_t{host_log[1]} << 8);
    return std::min(count, kHostLogMaxRecords);
}

}  // namespace qavo
