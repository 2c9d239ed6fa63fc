// A program's report on standard output kept as Unix tools keep theirs: a write to it that fails
// (a full disk, the file size limit, /dev/full, a reader gone, a closed terminal), as it is
// flushed during the run or at its end, or its close at the end, is said once on stderr
// ("korvan: cannot write the report: no space left on device") and raises the run's status to the
// program's status for a failure. korvan and HarbinexAgent call it from their main files, where
// the Linux programs meet their terminal.
#pragma once

// Puts standard output behind a stream that notes the cause of a write that fails, as it fails (a
// write that fails inside a print leaves nothing to flush later, and errno no longer tells why);
// call first in main, before anything is printed. `program` (a text that lives for the run) begins
// the line that says a failure.
void WatchReport(const char* program);

// A program that ends as Unix tools end when the reader of their report is gone (by SIGPIPE, once
// it has cleaned up) names what tells it so: a write that fails with EPIPE calls `gone` instead of
// saying the failure. Without it, that failure is said as any other.
void WatchReportReaderGone(void (*gone)());

// Sends the report to standard error instead, for a run whose data goes to standard output (a
// file written into the stream, `--save /dev/stdout | jq .`), so that nothing else is written
// there; call before anything is printed. Failures of the report are said as before.
void ReportOnStandardError();

// The run's status once the report is flushed and standard output closed: `status`, or `failed`
// when it was lower and a write, the flush or the close failed.
int EndReport(int status, int failed);
