// The substitute host's message trace: every host message with its word parameter, a copy of its
// request bytes taken at send time, the answer, whether a handler knew it, and any diagnostic of
// misuse. Tests assert on it; korvan summarises it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "win32/wintypes.h"

namespace hostsim {

struct TraceEntry {
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    std::vector<uint8_t> request;  // the request record as it was when the message arrived
    LRESULT answer = 0;
    bool handled = false;    // false: no handler, answered 0
    std::string diagnostic;  // misuse found while answering, empty when none
};

// What went wrong while answering: a message no handler knew, or a diagnostic (of a message, or
// a note when `message` is 0).
struct TraceFinding {
    UINT message = 0;
    bool unhandled = false;
    std::string diagnostic;
};

class MessageTrace {
public:
    void Add(TraceEntry entry);
    // Counts a message that the trace does not keep (see Keeps).
    void CountOnly() { ++count_; }
    // Whether Add keeps an entry with these findings (all while recording).
    bool Keeps(bool handled, bool diagnosed) const { return recording_ || !handled || diagnosed; }
    // A diagnostic that belongs to no single message (blocks left over at command end).
    void AddNote(std::string note);

    const std::vector<TraceEntry>& Entries() const { return entries_; }
    std::vector<TraceEntry> Of(UINT message) const;
    std::vector<UINT> Messages() const;  // message numbers in order
    std::vector<UINT> Unhandled() const;
    std::vector<std::string> Diagnostics() const;   // of entries, then notes
    size_t MessageCount() const { return count_; }  // counted even while not recording
    // Every unhandled message and diagnostic since the host came up, recording or not; Clear
    // leaves them.
    const std::vector<TraceFinding>& Findings() const { return findings_; }
    void Clear();
    // Recording off keeps only the count (long runs in benchmarks).
    void SetRecording(bool on) { recording_ = on; }

private:
    std::vector<TraceEntry> entries_;
    std::vector<std::string> notes_;
    std::vector<TraceFinding> findings_;
    size_t count_ = 0;
    bool recording_ = true;
};

// The request bytes of an entry read as a value at a byte offset (little-endian host).
template <typename T>
T RequestValue(const TraceEntry& entry, size_t offset) {
    T value{};
    if (offset + sizeof(T) <= entry.request.size()) {
        std::memcpy(&value, entry.request.data() + offset, sizeof(T));
    }
    return value;
}

}  // namespace hostsim
