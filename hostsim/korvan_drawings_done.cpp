// korvan closes each drawing its verb has done with, as a user closes a drawing in the host: the
// host gives back what the drawing held, so a batch of thousands of files runs in the memory of
// one drawing.
#include "hostsim/korvan_drawings_done.h"

#include <windows.h>

#include <algorithm>

#include "host/host_messages.h"

namespace hostsim {

namespace {

void Close(SimHost& host, uint64_t drawing) {
    if (drawing != 0) {
        host.Dispatch(kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing));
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

void KorvanCloseDrawingsSince(SimHost& host, const std::vector<uint64_t>& before) {
    for (uint64_t drawing : host.Drawings().Handles()) {
        if (std::find(before.begin(), before.end(), drawing) == before.end()) {
            Close(host, drawing);
        }
    }
}

}  // namespace hostsim
