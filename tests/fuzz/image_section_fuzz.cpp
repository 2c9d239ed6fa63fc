// The image section of a JWW file and its gzip members: a small drawing of our own writer whose
// texts name three embedded images (a bitmap, another bitmap, a TIFF) and whose image section is
// the input. Every entry is read, inflated, stored as a temporary file of the run and, when a
// text names it, loaded as the host image that takes the text's place; no temporary file may
// outlive the import.
#include <vector>

#include "fuzz_support.h"
#include "jw/jww_fixture.h"

namespace {

std::vector<uint8_t>& Drawing() {
    static std::vector<uint8_t> drawing;
    return drawing;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareImport();
    jwtest::JwwFixture file;
    file.Count(3)
        .Text("^@BM%temp%C__w_plan_bmp.bmp,50,30", 10, 20)
        .Text("^@BM%temp%pic.bmp", 0, 0)
        .Text("^@BM%temp%scan.tif,40,30", 100, 0);
    file.Count(0);
    const jwtest::Bytes bytes = file.Get();
    Drawing().assign(bytes.begin(), bytes.end());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> whole = Drawing();
    whole.insert(whole.end(), data, data + size);
    fuzz::ImportAndCheck(kJwFileJww, whole.data(), whole.size());
    return 0;
}
