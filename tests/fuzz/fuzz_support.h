// What the fuzz targets share. A finding ends the run at once with its reason (abort), so that
// libFuzzer keeps the input; the documented failure paths (an archive exception caught where the
// run catches it, a reported error code, a result that says "refused", a drawing refused before
// its blocks are built, for want of memory or as blocks that would take too long to build) are not
// findings. A private temporary folder per
// process, which is also the run's $TMPDIR, so that a target can check that no temporary file
// outlives an input. And the substitute host that the import targets read a drawing into: after
// each input every block of host memory must be back and the host must have seen no misuse and
// no message it does not know.
#pragma once

#include <afx.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "conversion/jw_data_analysis.h"
#include "host/host_command_start.h"
#include "host/host_memory.h"
#include "host/host_tolerance.h"
#include "host/host_transport.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"
#include "jw/jw_block_expansion.h"
#include "jw/jw_element.h"
#include "jw/jww_fixture.h"

namespace fuzz {

namespace fs = std::filesystem;

[[noreturn]] inline void Finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool ok, const std::string& what) {
    if (!ok) Finding(what);
}

// The process's own scratch folder, made on first use and removed when the process ends; $TMPDIR points into it
// ("temp"), so the run's temporary files land there.
class ScratchFolder {
public:
    static ScratchFolder& Get() {
        static ScratchFolder folder;
        return folder;
    }
    const fs::path& Path() const { return m_path; }
    const fs::path& Temp() const { return m_temp; }
    // The path of a file of this folder, written with these bytes.
    fs::path Write(const std::string& name, const uint8_t* data, size_t size) const {
        const fs::path path = m_path / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
        return path;
    }
    // The files and folders the run left in $TMPDIR (the substitute host's image library, which
    // lives as long as the host, is its own).
    std::vector<std::string> TempLeftovers() const {
        std::vector<std::string> left;
        for (const fs::directory_entry& e : fs::directory_iterator(m_temp)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("library-", 0) != 0) left.push_back(name);
        }
        return left;
    }

private:
    // In memory (/dev/shm) where there is such a folder: a file written for every input would
    // otherwise go to the disk.
    ScratchFolder() {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "xandrel-fuzz-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        m_temp = m_path / "temp";
        fs::create_directory(m_temp);
        setenv("TMPDIR", m_temp.c_str(), 1);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    fs::path m_path, m_temp;
};

// A substitute host stood up for one input, as the host is there for one command.
class FuzzHost {
public:
    FuzzHost() {
        g_hostWindow = m_host.Window();
        g_hostCommandData = "";
        HostFetchTolerances();
        m_host.Trace().SetRecording(false);
        ConvGetApp()->GetProgressInfo().GetErrorControl().Clear();
    }
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;
    ~FuzzHost() {
        if (g_hostBlockTable.slots) HostFreeAllMemory();
        g_hostWindow = nullptr;
        g_hostCommandData = nullptr;
        g_hostTolerance = nullptr;
    }

    hostsim::SimHost& Host() { return m_host; }

    // A finding when host memory is still held or the host saw misuse or an unknown message.
    void Check() {
        m_host.Settle();
        Require(m_host.Memory().LiveCount() == 0,
                std::to_string(m_host.Memory().LiveCount()) + " blocks of host memory left");
        for (const hostsim::TraceFinding& finding : m_host.Trace().Findings()) {
            Finding(finding.unhandled ? "message " + std::to_string(finding.message) + " reached no handler"
                                      : "host diagnostic: " + finding.diagnostic);
        }
    }

private:
    hostsim::SimHost m_host;
};

// The memory the import targets give a run (Win32SetMemoryRoom), which the import's bound on what
// a drawing's blocks build reads: past the import's own working memory, 8 MB, so that a drawing
// whose blocks would build more than some ten thousand entities (seconds of work under the
// sanitizers) is refused, as where a process has little memory left, instead of being built past
// the fuzzer's limits of time and memory.
constexpr DWORDLONG kImportRoom = CJwElement::kBlockWorkingBytes + (DWORDLONG{8} << 20);

// The steps the import targets give a build of blocks (JwSetBlockWalkRoom), as the room above gives
// its memory: a step of the walk costs some microsecond under the sanitizers, so that blocks that
// build nothing within the program's own bound (2^26 steps, a minute here) are refused as taking
// too long, and the costliest drawing let in takes a few seconds.
constexpr uint64_t kImportSteps = uint64_t{1} << 21;

// One file of this kind (kJwFileJww or kJwFileJwc) read by the import run into the current host.
inline void Import(int kind, const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);
    auto job = std::make_unique<ImportJob>();
    ConvReadImportBytes(*job, kind, bytes.data(), bytes.size());
}

// How an import ended: it ran, or it refused its drawing before building a block, for want of
// memory (the class library's memory exception, as the system says when it has no memory to give)
// or as blocks whose build would take too long (HostWorkTooLong).
enum class Refusal { kNone, kMemory, kTooLong };

inline const char* RefusalName(Refusal refusal) {
    return refusal == Refusal::kMemory ? "for want of memory" : "as taking too long to build";
}

// Runs `import`, and how it ended.
template <class Run>
Refusal RefusalOf(Run import) {
    try {
        import();
        return Refusal::kNone;
    } catch (CMemoryException* e) {
        e->Delete();
        return Refusal::kMemory;
    } catch (const HostWorkTooLong&) {
        return Refusal::kTooLong;
    }
}

// A refused drawing is a result when it was refused at once, before its blocks were built: the
// import made `made` entities, as many as it makes of the drawing in a fresh host where it has no
// room at all (those of its main list), where it is refused too (for want of memory, or as taking
// too long where its blocks build nothing to weigh); an import that gave up part-way through the
// blocks, once the room it had was used, would have made more.
inline void RequireNoBlockBuilt(int kind, const uint8_t* data, size_t size, size_t made, Refusal refusal) {
    FuzzHost host;
    Win32SetMemoryRoom(1);
    const bool refused = RefusalOf([&] { Import(kind, data, size); }) != Refusal::kNone;
    Win32SetMemoryRoom(kImportRoom);
    Require(refused, std::string("a drawing refused ") + RefusalName(refusal) + " is let in without room");
    const size_t mainList = host.Host().Entities().Count();
    Require(made == mainList, std::string("a drawing refused ") + RefusalName(refusal) + " made " +
                                  std::to_string(made) + " entities, where its main list makes " +
                                  std::to_string(mainList));
    host.Check();
}

// The import targets' room lets in a drawing of two thousand entities from blocks: in less the
// targets would test the build of no block.
inline void RequireRoomForBlocks() {
    jwtest::JwwFixture file;
    file.Count(2).Insert(1, 0, 0).Insert(1, 0, 2000).Count(1).Definition(1, "lines", 1000);
    for (int i = 0; i < 1000; ++i) file.Line(0, i, 10, i);
    const jwtest::Bytes& bytes = file.Get();
    FuzzHost host;
    Require(RefusalOf([&] { Import(kJwFileJww, bytes.data(), bytes.size()); }) == Refusal::kNone,
            "the import targets' room refuses a drawing of 2,002 entities from blocks");
}

// What a run of the plug-in has before it reads a file: the scratch folder as its temporary
// folder, a rules file of its own there (the import writes a default it misses into it), and
// the room of memory and steps of its own.
inline void PrepareImport() {
    const fs::path rules = ScratchFolder::Get().Path() / "Xandrel.ini";
    ConvGetApp()->GetImportRules().SetIniPath(Win32UnmapPath(rules.string()).c_str());
    Win32SetMemoryRoom(kImportRoom);
    JwSetBlockWalkRoom(kImportSteps);
    RequireRoomForBlocks();
}

// The temporary files of the run are gone.
inline void CheckTemporaryFiles() {
    const std::vector<std::string> left = ScratchFolder::Get().TempLeftovers();
    Require(left.empty(), "temporary file left: " + (left.empty() ? std::string() : left.front()));
}

// One file of this kind (kJwFileJww or kJwFileJwc) read by the import run into a fresh host,
// then checked: host memory, host findings, temporary files, and a refusal before the blocks.
inline void ImportAndCheck(int kind, const uint8_t* data, size_t size) {
    size_t made = 0;
    Refusal refusal = Refusal::kNone;
    {
        FuzzHost host;
        refusal = RefusalOf([&] { Import(kind, data, size); });
        made = host.Host().Entities().Count();
        host.Check();
    }
    if (refusal != Refusal::kNone) RequireNoBlockBuilt(kind, data, size, made, refusal);
    CheckTemporaryFiles();
    // Asked (FUZZ_SAY_REFUSALS=1), a refusal taken as a result is said, once every check passed: a
    // test of the target's room runs the target on one input and reads this line.
    static const bool say = [] {
        const char* asked = std::getenv("FUZZ_SAY_REFUSALS");
        return asked != nullptr && std::string(asked) == "1";
    }();
    if (say && refusal != Refusal::kNone) std::fprintf(stderr, "refused %s\n", RefusalName(refusal));
}

}  // namespace fuzz
