// HarbinexAgent out of memory, as a user meets it: the agent scripts/run builds, run under an
// address-space limit (`ulimit -v`) stepped across the band where the download of a 20 MB
// installer, or the read of a 1 MB update information, from a test server runs out of memory.
// Every run is one of two: status 0 (the installer handed over whole, or no update), or status 1
// with the agent's words for too little memory and nothing left in the temporary folder; never an
// abort, never "std::bad_alloc" alone. The test build's agent is sanitized, and its shadow memory
// cannot be had under such a limit: the cases run when the test command runs them through
// scripts/run (XANDREL_MAIN_JOB), and skip elsewhere.
#include <gtest/gtest.h>

#include "platform/net/net_test_server.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "file_bytes.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;

const char* const kTooLittleMemory = "メモリが足りない";
// The TLS library says most of its own failed allocations in the handshake in words of its own
// ("Insufficient randomness", "decode error"), which cannot be told from a handshake that failed
// for the server; only "malloc failure" and the system's refusal are taken for too little memory.
// Such a run still ends with 1 and leaves nothing.
const char* const kHandshakeFailed = "サーバーの証明書を確認できませんでした。";
constexpr size_t kInstallerBytes = size_t(20) << 20;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The folder of the programs scripts/run builds; empty unless the test command runs the case
// through it.
fs::path RunBinFolder() {
    const char* script = std::getenv("XANDREL_MAIN_JOB");
    return script ? fs::path(script).parent_path().parent_path() / "build/run/bin" : fs::path();
}

// Update information of about 1 MB (its limit) with no update for this product.
std::string LargeInfoWithoutUpdate() {
    std::string text = "[cad1.0_SP]\r\nUpdate=9\r\n";
    while (text.size() < 1000000) text += "; " + std::string(96, 'x') + "\r\n";
    return text;
}

class AgentMemory {
public:
    // `info`: the update information served; empty: an update whose installer is 20 MB.
    explicit AgentMemory(const fs::path& runBin, std::string info = "") : bin_(runBin), info_(std::move(info)) {
        root_ = fs::path(::testing::TempDir()) / ("agent_memory_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "prog");
        fs::create_directories(temp_ = root_ / "tmp");
        fs::copy_file(bin_ / "HarbinexAgent", root_ / "prog" / "HarbinexAgent");
        nettest::WritePem((root_ / "ca.pem").string(), pki_.ca.cert.get());
        const std::string block = nettest::PatternBody(1 << 16);
        server_.server.Get("/files/setup.exe", [block](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                kInstallerBytes, "application/octet-stream", [block](size_t offset, size_t, httplib::DataSink& sink) {
                    return sink.write(block.data(), std::min(block.size(), kInstallerBytes - offset));
                });
        });
        server_.server.Get("/download/UpdateInfo64.txt", [this](const httplib::Request&, httplib::Response& res) {
            if (info_.empty())  // the server's port is known once it runs
                res.set_content("[cad8.0_SP]\r\nUpdate=4\r\nURL=" + server_.Base("https") +
                                    "/files/setup.exe\r\nDescription=SP4\r\n",
                                "text/plain");
            else
                res.set_content(info_, "text/plain");
        });
        server_.Start();
        WriteText(root_ / "prog/cadsys.ini", "[SYSTEM]\r\nVERSION=8\r\n");
        WriteText(root_ / "prog/UpdateInfo.ini", "[UpdateInfo]\r\nVersion=3\r\n");
        WriteText(root_ / "prog/sysdata/Harbinex.ini",
                  "[ProductUpdate]\r\nURL=" + server_.Base("https") + "/download/UpdateInfo64.txt\r\n");
    }
    ~AgentMemory() {
        server_.Stop();
        fs::remove_all(root_);
    }

    // The agent's run under a limit of `kilobytes` (0: none); the temporary folder is emptied
    // after a run that handed the installer over, after `left` notes what the run left there.
    shell_line::Outcome Run(long kilobytes, std::string* left) {
        const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + " && " : "";
        const shell_line::Outcome outcome =
            shell_line::Run(limit + "SSL_CERT_FILE=" + Quoted((root_ / "ca.pem").string()) +
                            " TMPDIR=" + Quoted(temp_.string()) + " LD_LIBRARY_PATH=" + Quoted(bin_.string()) + " " +
                            Quoted((root_ / "prog/HarbinexAgent").string()) + " 2 --answer yes");
        left->clear();
        for (const auto& entry : fs::recursive_directory_iterator(temp_))
            *left += fs::relative(entry.path(), temp_).string() + " ";
        return outcome;
    }
    void Clear() {
        for (const auto& entry : fs::directory_iterator(temp_)) fs::remove_all(entry.path());
    }
    // The lowest limit (to `step` KB) under which a run ends with 0.
    long LowestWorkingLimit(long step) {
        long low = 8 << 10, high = 1 << 20;
        std::string left;
        while (high - low > step) {
            const long middle = (low + high) / 2;
            (Run(middle, &left).status == 0 ? high : low) = middle;
            Clear();
        }
        return high;
    }
    // The runs from `high` down 4 MB, `step` KB at a time, or until the system's loader refuses
    // the agent (status 127): each ends with 0, leaving `kept` only (an installer handed over; null:
    // nothing), or with 1, the words for too little memory and nothing left.
    void SweepDown(long high, long step, const char* kept) {
        int outOfMemory = 0;
        int handshakes = 0;
        std::string left;
        for (long limit = high; limit > high - (4 << 10); limit -= step) {
            const shell_line::Outcome run = Run(limit, &left);
            const std::string what = "ulimit -v " + std::to_string(limit) + "\n" + run.output;
            if (run.status == 127) break;  // the loader could not map the agent's libraries
            if (run.status == 0 && kept != nullptr)
                EXPECT_NE(std::string::npos, left.find(kept)) << what;
            else
                EXPECT_EQ("", left) << what;
            Clear();
            if (run.status == 0) continue;
            EXPECT_EQ(1, run.status) << what;
            if (run.output.find(kHandshakeFailed) != std::string::npos) {
                ++handshakes;
            } else {
                ++outOfMemory;
                EXPECT_NE(std::string::npos, run.output.find(kTooLittleMemory)) << what;
            }
            EXPECT_EQ(std::string::npos, run.output.find("bad_alloc")) << what;
        }
        EXPECT_GT(outOfMemory, 0) << "the sweep reaches runs out of memory";
        EXPECT_LE(handshakes, outOfMemory / 4) << "a handshake the TLS library could not make is rare";
    }

private:
    fs::path bin_, root_, temp_;
    std::string info_;
    nettest::TestPki pki_;
    nettest::Running<httplib::SSLServer> server_{pki_.server.cert.get(), pki_.server.key.get()};
};

// The runs from the lowest limit under which the download succeeds down 4 MB, 128 KB at a time.
TEST(MainJob, AnAgentOutOfMemoryInADownloadSaysSoAndLeavesNothing) {
    const fs::path bin = RunBinFolder();
    if (bin.empty()) GTEST_SKIP() << "the agent without sanitizers runs through scripts/run only";
    ASSERT_TRUE(fs::exists(bin / "HarbinexAgent")) << "scripts/run builds every program";
    AgentMemory agent(bin);
    std::string left;
    const shell_line::Outcome run = agent.Run(0, &left);
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_NE(std::string::npos, left.find("setup.exe")) << "the installer is handed over\n" << run.output;
    agent.Clear();
    agent.SweepDown(agent.LowestWorkingLimit(128), 128, "setup.exe");
}

// The runs from the lowest limit under which a check that reads 1 MB of update information (no
// update) succeeds, down 4 MB, 64 KB at a time: a run that is refused memory while the
// information is fetched or read removes it and its folder, whatever it was doing.
TEST(MainJob, AnAgentOutOfMemoryReadingTheUpdateInformationLeavesNothing) {
    const fs::path bin = RunBinFolder();
    if (bin.empty()) GTEST_SKIP() << "the agent without sanitizers runs through scripts/run only";
    ASSERT_TRUE(fs::exists(bin / "HarbinexAgent")) << "scripts/run builds every program";
    AgentMemory agent(bin, LargeInfoWithoutUpdate());
    std::string left;
    const shell_line::Outcome run = agent.Run(0, &left);
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_EQ("", left) << run.output;
    agent.SweepDown(agent.LowestWorkingLimit(64), 64, nullptr);
}

}  // namespace
