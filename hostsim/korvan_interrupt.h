// korvan interrupted (SIGINT, SIGTERM, or SIGHUP from a closed terminal or SSH connection): what
// was finished stays, what was half written goes. A watcher thread takes the signals; it removes
// the temporary files korvan is writing, the files the plug-in's export made in this process and
// has not yet renamed ("jww*.tmp", never another process's beside them) and the private folders
// of the run, then ends korvan with status 3. A reader of korvan's report that goes ends korvan
// the same way, by SIGPIPE as the convention has it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace hostsim {

// Blocks SIGINT, SIGTERM and SIGHUP (each unless korvan was started with it ignored, which then
// stays ignored: nohup's SIGHUP, a background job's SIGINT; win32/wininterrupts.h) in the calling
// thread, so in every thread it starts, through system calls alone:
// callable before the C library and the static initialisers have run, as korvan calls it, so that
// a signal that comes before the watcher waits stays pending for it instead of ending korvan.
// SIGPIPE too, unless korvan was started with it ignored: a write to a pipe whose reader is gone
// fails with its cause (EPIPE), and only the report's reader ends the run (KorvanReaderGone).
void KorvanBlockInterrupts() noexcept;

// Blocks the signals (KorvanBlockInterrupts), starts the watcher and has the platform tell it of
// the temporary files the plug-in makes; call in main before any other thread starts. Whether the
// watcher waits for SIGPIPE, so that a report whose reader is gone may be handed to it.
// std::bad_alloc when the system gives no memory for the watcher's thread.
bool KorvanWatchInterrupts();

// The reader of the report is gone (a write to standard output failed with EPIPE): the watcher
// removes what an interrupt removes and ends korvan by SIGPIPE, as the signal would have ended it,
// without a word (nobody reads it). The run goes on until then; at its end korvan waits for the
// watcher (KorvanEndIfReaderGone, called last in main, where it holds nothing the watcher takes).
void KorvanReaderGone();
void KorvanEndIfReaderGone();

// What the plug-in's command left of its temporary files (an export's "jww*.tmp" it could not
// remove, its folder moved away meanwhile; the import's picture folder) is removed where it lies,
// once the command has ended.
void KorvanRemovePluginLeftovers();

// What the plug-in's export did for a target, as the platform's put-in-place of its drawing told it
// (Win32FilePlaced): the drawing put in place under the target's name, and its size then, or why
// not (a Windows error). A drawing is said written exactly when its own put-in-place says so,
// whatever happened to the name afterwards.
struct KorvanPlacedDrawing {
    bool placed = false;
    off_t size = 0;
    unsigned long error = 0;
};

// Forgets what earlier exports were told: called before a command that exports.
void KorvanForgetPlacedDrawings();

// What the put-in-place told, since the last KorvanForgetPlacedDrawings, for the target the
// plug-in was handed as `target` (a Windows path), the last report for it; false when none came
// (the plug-in did not get as far as putting a drawing in place). Allocates nothing: the watcher of
// interrupts asks it too.
bool KorvanPlacedDrawingOf(const char* target, KorvanPlacedDrawing& placed);

// Runs `make` under the lock that the watcher takes before it removes anything and keeps until
// korvan ends. `make` makes what an interrupt removes: a folder that it notes so
// (KorvanRemoveFolderAtOnInterrupt), or files inside a folder noted so. What it made is noted
// before the watcher looks, so it is removed, and once the run is interrupted nothing more is made
// (the call waits for korvan's end). What `make` made and could not note (std::bad_alloc) it
// removes before it throws.
void KorvanMakeUnlessInterrupted(const std::function<void()>& make);

// A temporary file or folder made from `pattern` as mkstemp and mkdtemp make them (its X's
// replaced) and noted for removal, under that lock: the file's open descriptor, else -1 and errno;
// whether the folder was made, else errno. When the system gives no memory for the note, what was
// made is removed and std::bad_alloc thrown.
int KorvanMakeTemporaryFile(std::string& pattern);
bool KorvanMakeTemporaryFolder(std::string& pattern);

// A file or folder made so is no longer removed when the run is interrupted.
void KorvanForgetOnInterrupt(const std::string& path);

// Makes something under `name` with `make` (as mkdirat or openat with O_EXCL make it: true when
// made, else false and errno), the X's at the end of the name replaced by random letters and tried
// again while the name is taken; false and errno when nothing was made.
bool KorvanMakeUnderFreeName(std::string& name, const std::function<bool(const std::string&)>& make);

// A temporary file made in the open `folder` (which the caller holds open until it forgets the
// file) under `name`, its X's replaced as KorvanMakeUnderFreeName replaces them, and noted for
// removal through that folder under the lock, so that an interrupt removes it wherever the folder
// has been moved by then (only while the name still holds that file): its open descriptor, else
// -1 and errno. When the system gives no memory for the note, the file is removed and
// std::bad_alloc thrown.
int KorvanMakeTemporaryFileAt(int folder, std::string& name);
void KorvanForgetTemporaryFileAt(int folder, const std::string& name);

// The line owed for a file that the work under way may replace on disk (an export renames its
// drawing into place): owed before the work begins, and said by KorvanSayOwedLine, which prints it
// through `say` and forgets it. When the run is interrupted before that, the watcher calls
// `sayIfReplaced` once the temporary files are gone (so that nothing more is renamed into place),
// which prints the file's line if the file was replaced. One of the two says it, once, so that
// every file changed on disk has its line.
void KorvanOweLine(std::function<void()> sayIfReplaced);
void KorvanSayOwedLine(const std::function<void()>& say);

// A folder korvan made as `name` in the open folder `parent` and holds open as `folder`, removed
// through those descriptors when the run is interrupted (KorvanRemoveFolderAt), until it is
// forgotten.
void KorvanRemoveFolderAtOnInterrupt(int parent, const std::string& name, int folder);
void KorvanForgetFolderAtOnInterrupt(int folder);

}  // namespace hostsim
