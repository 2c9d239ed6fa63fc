// The Last-Modified date of the machine-parts page, which comes over plain http: any text. A
// date taken as valid names a real moment that converts back to the same date.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "updater/jis_notice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const JisDate date = ParseHttpDate(text.c_str());
    if (date.IsValid()) {
        fuzz::Require(std::isfinite(date.value), "a valid date that is no number");
        fuzz::Require(std::isfinite(LocalToUtc(date.value)), "a valid date without a UTC moment");
    }
    return 0;
}
