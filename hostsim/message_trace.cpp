// The message trace of the substitute host.
#include "hostsim/message_trace.h"

namespace hostsim {

void MessageTrace::Add(TraceEntry entry) {
    ++count_;
    // An entry that is both unhandled and diagnosed leaves two findings, the unhandled one first.
    if (!entry.handled) {
        findings_.push_back({entry.message, true, {}});
    }
    if (!entry.diagnostic.empty()) {
        findings_.push_back({entry.message, false, entry.diagnostic});
    }
    // Comes last because the move empties the entry that the findings copy from. With recording
    // off, a handled entry without a diagnostic is dropped here, though already counted.
    if (Keeps(entry.handled, !entry.diagnostic.empty())) {
        entries_.push_back(std::move(entry));
    }
}

void MessageTrace::AddNote(std::string note) {
    // Copied before the next line moves the text away.
    findings_.push_back({0, false, note});
    notes_.push_back(std::move(note));
}

std::vector<TraceEntry> MessageTrace::Of(UINT message) const {
    std::vector<TraceEntry> found;
    for (const TraceEntry& entry : entries_) {
        if (entry.message == message) {
            found.push_back(entry);
        }
    }
    return found;
}

// With recording off this can be shorter than MessageCount.
std::vector<UINT> MessageTrace::Messages() const {
    std::vector<UINT> messages;
    for (const TraceEntry& entry : entries_) {
        messages.push_back(entry.message);
    }
    return messages;
}

// Misses nothing given to Add since the last Clear, even with recording off; repeated messages are
// listed repeatedly.
std::vector<UINT> MessageTrace::Unhandled() const {
    std::vector<UINT> messages;
    for (const TraceEntry& entry : entries_) {
        if (!entry.handled) {
            messages.push_back(entry.message);
        }
    }
    return messages;
}

std::vector<std::string> MessageTrace::Diagnostics() const {
    std::vector<std::string> found;
    for (const TraceEntry& entry : entries_) {
        if (!entry.diagnostic.empty()) {
            found.push_back(entry.diagnostic);
        }
    }
    found.insert(found.end(), notes_.begin(), notes_.end());
    return found;
}

// The recording switch keeps its setting, and Findings still reports what Diagnostics no longer
// does.
void MessageTrace::Clear() {
    entries_.clear();
    notes_.clear();
    count_ = 0;
}

}  // namespace hostsim
