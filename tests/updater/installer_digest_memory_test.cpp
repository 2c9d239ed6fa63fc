// The installer's digest when the system gives no memory for its context: the digest is taken
// once the download is done and again right before the launch, and a context refused at either
// ends the run as memory refused does (status 1, the agent's words for it on the standard error),
// with nothing launched and nothing left in the temporary folder. The test program replaces the
// digest library's context call: it refuses the chosen call made from this program's own code
// (the agent's) and hands every other, the TLS library's included, to the library.
#include "updater/agent_test_support.h"

#include "updater/check_update.h"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <atomic>

namespace {

std::atomic<int> g_refuseCall{0};  // 1: the first call from this program's code, ...; 0: none
std::atomic<int> g_calls{0};

bool CalledFromThisProgram(const void* caller) {
    Dl_info program = {}, from = {};
    return dladdr(reinterpret_cast<const void*>(&CalledFromThisProgram), &program) != 0 && dladdr(caller, &from) != 0 &&
           from.dli_fbase == program.dli_fbase;
}

}  // namespace

extern "C" EVP_MD_CTX* EVP_MD_CTX_new(void) {
    if (g_refuseCall != 0 && CalledFromThisProgram(__builtin_return_address(0)) && ++g_calls == g_refuseCall)
        return nullptr;
    static const auto library = reinterpret_cast<EVP_MD_CTX* (*)()>(dlsym(RTLD_NEXT, "EVP_MD_CTX_new"));
    return library();
}

namespace agenttest {
namespace {

TEST_F(AgentTest, ADigestContextRefusedIsTooLittleMemoryAndLeavesNothing) {
    SetInfo({{"cad8.0_SP", {{"Update", "4"}, {"URL", Url("/files/setup.exe")}, {"Description", "SP4"}}}});
    for (const int call : {1, 2}) {  // the digest after the download, the digest before the launch
        g_calls = 0;
        g_refuseCall = call;
        std::string out, err;
        const int status = RunConsole({"2", "--answer", "yes"}, &out, &err);
        g_refuseCall = 0;
        EXPECT_EQ(call, g_calls) << "the digest was taken once more than the call refused";
        EXPECT_EQ(kExitFailed, status) << call << "\n" << out << err;
        EXPECT_EQ("HarbinexAgent: メモリが足りないため、HarbinexAgent を続けられませんでした。\n", err) << call;
        EXPECT_TRUE(launched_.empty()) << call;
        EXPECT_EQ(std::string::npos, out.find("handed to the system")) << out;
        EXPECT_TRUE(FilesBelow(temp_).empty()) << call << ": neither the installer nor its folder";
    }
}

}  // namespace
}  // namespace agenttest
