// A whole JWC file through the import run into the substitute host: the fixed header, the element
// groups, the text block and the name tables.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareImport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportAndCheck(kJwFileJwc, data, size);
    return 0;
}
