// The export of the current drawing into memory as the export run writes it, and processor time
// to time it by, shared by the export benchmarks.
#pragma once

#include <algorithm>
#include <ctime>
#include <memory>

#include "conversion/export_run.h"
#include "conversion/extr_cmd_dll.h"

namespace exportbench {

// The export of the current drawing's automatic range (every entity) into memory, as the export
// run writes it, with an application object of its own; the bytes written.
inline size_t Export() {
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = ConvGetApp();
    ConvSetApp(&app);
    app.SetMode(1);
    app.SetImportRun(0);
    app.SetLogMode(1);
    app.NewExportList();
    app.SelectExportRange();
    CMemFile file(1 << 20);
    auto writer = std::make_unique<CKorvanDataAnalysis>();
    writer->WriteJww(&file);
    app.FreeExportList();
    ConvSetApp(previous);
    return size_t(file.GetLength());
}

// Seconds of processor time this thread has used: on a busy machine a run waits for a processor
// for longer than it runs, and the wall clock would time the wait.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The least processor time of f over the rounds.
template <class F>
double SecondsPer(F f, int rounds) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const double start = ThreadSeconds();
        f();
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

}  // namespace exportbench
