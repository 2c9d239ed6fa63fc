// A whole JWW file through the import run into the substitute host: header, layers, elements,
// blocks and the image section, as `korvan import` reads a file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareImport();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportAndCheck(kJwFileJww, data, size);
    return 0;
}
