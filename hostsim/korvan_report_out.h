// korvan's report on standard output kept as Unix tools keep theirs: a write to it that fails (a
// full disk, the file size limit, /dev/full, a closed terminal), as it is flushed during the run
// or at its end, or its close at the end, is said once on stderr ("korvan: cannot write the
// report: no space left on device") and ends the run with a status of at least 1.
#pragma once

namespace hostsim {

// Puts korvan's standard output behind a stream that notes the cause of a write that fails, as
// it fails (a write that fails inside a print leaves nothing to flush later, and errno no
// longer tells why); call first in main, before anything is printed.
void KorvanWatchReport();

// The run's status once the report is flushed and standard output closed: `status`, or
// kKorvanErrors when it was lower and a write, the flush or the close failed.
int KorvanEndReport(int status);

}  // namespace hostsim
