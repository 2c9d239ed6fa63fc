// Inputs the user names that are pipes: a FIFO, a shell's `<(...)`, /dev/stdin fed by a pipe. Each
// is read once, as a stream, to its end: a store read so loads as the same file would, and a
// drawing is copied whole into a private file of korvan's that the plug-in opens by its path, its
// report under the name the user gave. A pipe is opened without waiting: one that no writer holds
// open when korvan opens it, or whose writers close it without writing, is "a pipe with nothing to
// read"; one a writer holds open is read for as long as the writer holds it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hostsim {

// Whether `path` names a pipe (its links followed, as it would be opened).
bool KorvanNamesPipe(const std::string& path);

// Reads the pipe `path` names to its end, handing `piece` what comes as it comes (false from it
// stops the reading, and its caller knows why). Empty when the pipe was read or stopped so, else
// why not, with the path: "a pipe with nothing to read: PATH", "not a pipe: PATH" (something else
// was found when it was opened), the system's cause.
std::string KorvanReadPipe(const std::string& path, const std::function<bool(std::string_view)>& piece);

// Why a store named by the user cannot be loaded before it is read: as for a file (missing, a
// folder: "no such store"), but a pipe is a store to read; empty when it may be loaded.
std::string KorvanNoStoreReason(const std::string& path);
// A store named as a pipe, read whole into `text`; the reason when it cannot be.
std::string KorvanReadPipedStore(const std::string& path, std::string& text);

// Why a rules file or an answer script named by the user cannot be read before it is read: as for
// a file (`missing` names what is missing: "no such rules file"), but a pipe is one to read; empty
// when it may be read.
std::string KorvanNoInputReason(const std::string& path, const std::string& missing);
// The pipe `path` read whole into the new file `copy` (made O_EXCL, 0600, in a folder of korvan's
// own); the reason when it cannot be.
std::string KorvanCopyPipe(const std::string& path, const std::string& copy);

// A drawing to import: a file as it is, or a pipe copied whole into a private file of the run's
// (a folder of korvan's own, 0700, in TMPDIR or /tmp, removed with all it holds when this goes
// and when the run is interrupted) as a ".jww" or ".jwc" file by the pipe's name, else as its
// first bytes begin, named as the pipe is (its title is the pipe's name, as a file's is its own). Where the run's
// temporary folder is refused, nothing is made: the command that runs next refuses the run.
class KorvanDrawingInput {
public:
    explicit KorvanDrawingInput(const std::string& file);
    KorvanDrawingInput(const KorvanDrawingInput&) = delete;
    KorvanDrawingInput& operator=(const KorvanDrawingInput&) = delete;
    ~KorvanDrawingInput();

    // The path to hand to the import: the copy of a pipe, else the file itself.
    const std::string& Path() const { return path_; }
    // Why a pipe could not be read into its copy; empty when it was or when the file is no pipe.
    const std::string& Reason() const { return reason_; }

private:
    // Reads the pipe `file` into a file of the folder made for it.
    void Copy(const std::string& file);
    void Remove() noexcept;

    std::string path_;
    std::string folder_;
    std::string reason_;
};

}  // namespace hostsim
