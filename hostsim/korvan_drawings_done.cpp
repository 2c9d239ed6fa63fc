// korvan closes each drawing its verb has done with, as a user closes a drawing in the host: the
// host gives back what the drawing held, so a batch of thousands of files runs in the memory of
// one drawing.
#include "hostsim/korvan_drawings_done.h"

#include <malloc.h>
#include <windows.h>

#include <algorithm>

#include "host/host_messages.h"

namespace hostsim {

namespace {

// The memory the allocator kept of what the drawing held goes back to the system too (the pages
// of its heaps that no block holds any more), so that the machine's available memory and a
// control group's room are what they were before the drawing.
void Close(SimHost& host, uint64_t drawing) {
    if (drawing != 0) {
        host.Dispatch(kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing));
        malloc_trim(0);
    }
}

}  // namespace

void KorvanDrawingsDone::Done(uint64_t drawing) {
    if (!store_.save.empty() || drawing == 0) {
        return;
    }
    if (store_.svg.empty()) {
        Close(host_, drawing);
        return;
    }
    if (kept_ != drawing) {
        Close(host_, kept_);
    }
    kept_ = drawing;
}

// What a command that ran out of memory made is closed before anything else takes memory: the
// drawings made since are those above every handle before (handles grow with creation), found one
// at a time, the newest first, with no list of them.
void KorvanCloseDrawingsSince(SimHost& host, const std::vector<uint64_t>& before) {
    const uint64_t last = before.empty() ? 0 : *std::max_element(before.begin(), before.end());
    for (uint64_t drawing = host.Drawings().Newest(); drawing > last;) {
        Close(host, drawing);
        const uint64_t next = host.Drawings().Newest();
        if (next == drawing) {
            break;  // the host kept it open
        }
        drawing = next;
    }
    // Also where the command made no drawing: what it allocated is free again.
    malloc_trim(0);
}

}  // namespace hostsim
