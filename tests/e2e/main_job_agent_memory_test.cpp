// HarbinexAgent out of memory in a download, as a user meets it: the agent scripts/run builds,
// run under an address-space limit (`ulimit -v`) stepped across the band where the download of a
// 20 MB installer from a test server runs out of memory. Every run is one of two: status 0 with
// the installer handed over whole, or status 1 with the agent's words for too little memory and
// nothing left in the temporary folder; never an abort, never "std::bad_alloc" alone. The test
// build's agent is sanitized, and its shadow memory cannot be had under such a limit: the case
// runs when the test command runs it through scripts/run (XANDREL_MAIN_JOB), and skips elsewhere.
#include <gtest/gtest.h>

#include "platform/net/net_test_server.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_bytes.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;

const char* const kTooLittleMemory = "メモリが足りない";
// The TLS library says most of its own failed allocations in the handshake in words of its own
// ("Insufficient randomness", "decode error"), which cannot be told from a handshake that failed
// for the server; only "malloc failure" is taken for too little memory. Such a run still ends
// with 1 and leaves nothing.
const char* const kHandshakeFailed = "サーバーの証明書を確認できませんでした。";
constexpr size_t kInstallerBytes = size_t(20) << 20;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class AgentMemory {
public:
    explicit AgentMemory(const fs::path& runBin) : bin_(runBin) {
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
            res.set_content(
                "[cad8.0_SP]\r\nUpdate=4\r\nURL=" + server_.Base("https") + "/files/setup.exe\r\nDescription=SP4\r\n",
                "text/plain");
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

private:
    fs::path bin_, root_, temp_;
    nettest::TestPki pki_;
    nettest::Running<httplib::SSLServer> server_{pki_.server.cert.get(), pki_.server.key.get()};
};

// The runs from the lowest limit under which the download succeeds down 4 MB, 128 KB at a time,
// or until the system's loader refuses the agent (status 127).
TEST(MainJob, AnAgentOutOfMemoryInADownloadSaysSoAndLeavesNothing) {
    const char* script = std::getenv("XANDREL_MAIN_JOB");
    if (script == nullptr) GTEST_SKIP() << "the agent without sanitizers runs through scripts/run only";
    const fs::path bin = fs::path(script).parent_path().parent_path() / "build/run/bin";
    ASSERT_TRUE(fs::exists(bin / "HarbinexAgent")) << "scripts/run builds every program";
    AgentMemory agent(bin);
    std::string left;
    shell_line::Outcome run = agent.Run(0, &left);
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_NE(std::string::npos, left.find("setup.exe")) << "the installer is handed over\n" << run.output;
    agent.Clear();
    // The lowest limit (to 128 KB) under which the download succeeds.
    long low = 8 << 10, high = 1 << 20;
    while (high - low > 128) {
        const long middle = (low + high) / 2;
        run = agent.Run(middle, &left);
        (run.status == 0 ? high : low) = middle;
        agent.Clear();
    }
    int outOfMemory = 0;
    int handshakes = 0;
    for (long limit = high; limit > high - (4 << 10); limit -= 128) {
        run = agent.Run(limit, &left);
        const std::string what = "ulimit -v " + std::to_string(limit) + "\n" + run.output;
        if (run.status == 127) break;  // the loader could not map the agent's libraries
        if (run.status == 0) {
            EXPECT_NE(std::string::npos, left.find("setup.exe")) << what;
            agent.Clear();
            continue;
        }
        EXPECT_EQ(1, run.status) << what;
        if (run.output.find(kHandshakeFailed) != std::string::npos) {
            ++handshakes;
        } else {
            ++outOfMemory;
            EXPECT_NE(std::string::npos, run.output.find(kTooLittleMemory)) << what;
        }
        EXPECT_EQ(std::string::npos, run.output.find("bad_alloc")) << what;
        EXPECT_EQ("", left) << what;
        agent.Clear();
    }
    EXPECT_GT(outOfMemory, 0) << "the sweep reaches runs out of memory";
    EXPECT_LE(handshakes, outOfMemory / 4) << "a handshake the TLS library could not make is rare";
}

}  // namespace
