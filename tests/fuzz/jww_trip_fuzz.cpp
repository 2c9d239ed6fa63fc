// A drawing of every element kind, made by our own writer from choices the input's bytes make,
// imported, exported, imported and exported again: the two exports must be the same file and the
// two imports the same entities, neither export may report a fault, and the first export must
// write what the host holds unchanged (group scales, coordinates, arc ends) as it was drawn.
#include <windows.h>

#include <algorithm>

#include "fuzz_support.h"
#include "jw/jw_trip_drawing.h"

namespace {

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

std::string Codes(const std::vector<UINT>& codes) {
    std::string text;
    for (UINT code : codes) text += " " + std::to_string(code);
    return text;
}

// The two imports and exports agree, and the first export keeps what the host held unchanged.
void CheckTrip(const jwtest::TripResult& trip, const jwtest::TripKept& kept) {
    fuzz::Require(trip.firstImport == 1 && trip.secondImport == 1, "an import failed");
    fuzz::Require(trip.exportCodes.empty(), "the exports reported" + Codes(trip.exportCodes));
    fuzz::Require(trip.secondImportCodes.empty(), "the second import reported" + Codes(trip.secondImportCodes));
    const auto differ = std::mismatch(trip.firstExport.begin(), trip.firstExport.end(), trip.secondExport.begin(),
                                      trip.secondExport.end());
    fuzz::Require(trip.firstExport == trip.secondExport, "the second export differs from the first at byte " +
                                                             std::to_string(differ.first - trip.firstExport.begin()));
    const std::string unkept = jwtest::KeptDifference(trip.firstExport, kept);
    fuzz::Require(unkept.empty(), "the first export lost what the host held unchanged: " + unkept);
    const std::string difference = jwtest::EntityDifference(trip.secondEntities, trip.firstEntities);
    fuzz::Require(difference.empty(), "the imports differ: " + difference);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareImport();
    Win32UseManualClock(&kClockStart);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jwtest::ByteChoices choices(data, size);
    jwtest::TripKept kept;
    const jwtest::Bytes drawing = jwtest::TripDrawing(choices, &kept);
    jwtest::TripResult trip;
    size_t made = 0;
    fuzz::Refusal refusal = fuzz::Refusal::kNone;
    {
        fuzz::FuzzHost host;
        refusal = fuzz::RefusalOf([&] { trip = jwtest::RunTrip(host.Host(), drawing); });
        made = host.Host().Entities().Count();
        if (refusal == fuzz::Refusal::kNone) CheckTrip(trip, kept);
        host.Check();
    }
    // A refused drawing goes no further than its first import.
    if (refusal != fuzz::Refusal::kNone) {
        fuzz::RequireNoBlockBuilt(kJwFileJww, drawing.data(), drawing.size(), made, refusal);
    }
    return 0;
}
