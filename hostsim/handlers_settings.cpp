// Handlers of the host settings (1853 to 1855), the text style list (1874), the current layer
// (1954), the folder queries (1956 to 1970), the dimension attribute blocks (1832 to 1835, 1848,
// 1849) and the step-wise command input (1695, 1698).
#include <cstring>

#include "host/host_messages.h"

#include "hostsim/sim_settings.h"

namespace hostsim {

namespace {

// Answers the host's settings messages from the SimSettings of the host, except the current layer,
// which comes from the current drawing. Two stores keyed by section and key hold the setting
// texts, and only the user store can be written here. Handlers registered with a byte count read
// their input without testing lparam, while those registered with 0 that use lparam as a buffer
// test it for null first. The dimension blocks travel whole in both directions, so a later read
// gives back what the last write left.
const char* Text(uint64_t address) { return reinterpret_cast<const char*>(address); }

// The address of the stored value text, 0 when the key is missing.
LRESULT ReadFrom(const SettingStore& store, HostCall& call) {
    // Slot 0 holds the section's address and slot 1 the key's; both are tested before any text is
    // built from them.
    const uint64_t section = call.Slot(0), key = call.Slot(1);
    if (!section || !key) {
        return call.Fail("null section or key");
    }
    // The answer points into the store instead of at a copy, so it holds only while that entry
    // keeps its text.
    auto found = store.find({Text(section), Text(key)});
    return found == store.end() ? 0 : reinterpret_cast<LRESULT>(found->second.c_str());
}

LRESULT ReadSystem(SimHost& host, HostCall& call) { return ReadFrom(host.Settings().system, call); }
LRESULT ReadUser(SimHost& host, HostCall& call) { return ReadFrom(host.Settings().user, call); }

// Needs all three addresses, but an empty value text passes the test and is stored like any other.
LRESULT WriteUser(SimHost& host, HostCall& call) {
    const uint64_t section = call.Slot(0), key = call.Slot(1), value = call.Slot(2);
    if (!section || !key || !value) {
        return call.Fail("null section, key or value");
    }
    host.Settings().SetUser(Text(section), Text(key), Text(value));
    return 1;
}

// 4093 count, 4094 select (lparam from 1), 4095 current, 1 to the count: copy entry n.
LRESULT TextStyles(SimHost& host, HostCall& call) {
    SimSettings& settings = host.Settings();
    const auto count = static_cast<WPARAM>(settings.textStyles.size());
    // The three codes are matched first; any other wparam is taken as an entry number.
    switch (call.wparam) {
        case 4093:
            return static_cast<LRESULT>(count);
        case 4094:
            // Selection counts from 1: with three styles, 1 to 3 are accepted, and with an empty
            // list every selection fails.
            if (call.lparam < 1 || static_cast<WPARAM>(call.lparam) > count) {
                return call.Fail("no text style " + std::to_string(call.lparam));
            }
            settings.currentTextStyle = static_cast<int32_t>(call.lparam);
            return 1;
        case 4095:
            return settings.currentTextStyle;
        default:
            break;
    }
    // Entry numbers also count from 1, so wparam 3 copies textStyles[2]; a null target buffer
    // fails here as well.
    if (call.wparam < 1 || call.wparam > count || call.lparam == 0) {
        return call.Fail("no text style " + std::to_string(call.wparam));
    }
    *call.Record<HostTextStyleEntry>() = settings.textStyles[call.wparam - 1];
    return 1;
}

// Goes from the current drawing's id to the drawing itself, as no drawing may be found for that
// id.
LRESULT CurrentLayer(SimHost& host, HostCall& call) {
    SimDrawing* drawing = host.Drawings().Find(host.Drawings().Current());
    if (!drawing) {
        return call.Fail("no current drawing");
    }
    return drawing->CurrentLayer();
}

// Copies the home folder into the caller's buffer of wparam bytes; 0 when it does not fit.
LRESULT Folder(SimHost& host, HostCall& call) {
    const std::string& home = host.Settings().home;
    if (call.lparam == 0 || call.wparam == 0) {
        return call.Fail("null folder buffer");
    }
    // The terminating zero needs a byte too: a home of 7 characters needs wparam 8, and with 7 the
    // buffer stays untouched.
    if (home.size() >= call.wparam) {
        return 0;
    }
    std::memcpy(call.Record<char>(), home.c_str(), home.size() + 1);
    return 1;
}

// The size comes from the array's type and is not told by the caller, whose buffer must hold the
// whole block.
template <size_t Size>
LRESULT CopyOut(const std::array<uint8_t, Size>& block, HostCall& call) {
    if (call.lparam == 0) {
        return call.Fail("null block");
    }
    std::memcpy(call.Record<uint8_t>(), block.data(), Size);
    return 1;
}

// Overwrites the whole block, so the byte count registered with the message has to cover Size.
template <size_t Size>
LRESULT CopyIn(std::array<uint8_t, Size>& block, HostCall& call) {
    std::memcpy(block.data(), call.Record<uint8_t>(), Size);
    return 1;
}

LRESULT ReadDimStyle(SimHost& host, HostCall& call) { return CopyOut(host.Settings().dimStyle, call); }
LRESULT WriteDimStyle(SimHost& host, HostCall& call) { return CopyIn(host.Settings().dimStyle, call); }
LRESULT ReadDimLengths(SimHost& host, HostCall& call) { return CopyOut(host.Settings().dimLengths, call); }
LRESULT WriteDimLengths(SimHost& host, HostCall& call) { return CopyIn(host.Settings().dimLengths, call); }

LRESULT ReadDimText(SimHost& host, HostCall& call) {
    if (call.lparam == 0) {
        return call.Fail("null block");
    }
    *call.Record<HostDimTextBlock>() = host.Settings().dimText;
    return 1;
}

LRESULT WriteDimText(SimHost& host, HostCall& call) {
    host.Settings().dimText = *call.Record<HostDimTextBlock>();
    return 1;
}

LRESULT InputStepCount(SimHost& host, HostCall&) { return host.Settings().inputStepCount; }

// Keeps the step apart from the count, which InputStepCount goes on answering unchanged.
LRESULT SetInputStep(SimHost& host, HostCall& call) {
    host.Settings().inputStep = static_cast<int32_t>(call.lparam);
    return 1;
}

}  // namespace

void AddSettingsHandlers(HandlerTable& table) {
    table[kMsgReadSystemSetting] = {ReadSystem, 2 * sizeof(uint64_t)};
    table[kMsgReadUserSetting] = {ReadUser, 2 * sizeof(uint64_t)};
    table[kMsgWriteSetting] = {WriteUser, 3 * sizeof(uint64_t)};
    table[kMsgTextStyles] = {TextStyles, 0};
    table[kMsgGetCurrentGroupAndLayer] = {CurrentLayer, 0};
    // All folder messages share one handler and so answer the same home folder.
    for (UINT message : {kMsgGetOpenFolder, kMsgGetSaveFolder, kMsgGetFolder1958, kMsgGetFolder1959, kMsgGetFolder1960,
                         kMsgGetFolder1961, kMsgGetFolder1962, kMsgGetFolder1963, kMsgGetFolder1964, kMsgGetFolder1965,
                         kMsgGetFolder1966, kMsgGetFolder1967, kMsgGetFolder1969, kMsgGetFolder1970}) {
        table[message] = {Folder, 0};
    }
    table[kMsgGetDimensionAttributes1832] = {ReadDimStyle, 0};
    table[kMsgWriteDimensionAttributes1833] = {WriteDimStyle, kDimStyleBlockSize};
    table[kMsgGetDimensionAttributes1834] = {ReadDimLengths, 0};
    table[kMsgWriteDimensionAttributes1835] = {WriteDimLengths, kDimLengthBlockSize};
    table[kMsgGetDimensionAttributes1848] = {ReadDimText, 0};
    table[kMsgWriteDimensionAttributes1849] = {WriteDimText, sizeof(HostDimTextBlock)};
    table[kMsgGetInputStepCount] = {InputStepCount, 0};
    table[kMsgSetInputStep] = {SetInputStep, 0};
}

}  // namespace hostsim
