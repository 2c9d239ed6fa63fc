// The substitute host's configuration: the system and user stores of section/key texts, its home
// and system data folders inside a directory the test chooses, the text style list, the current
// dimension attribute blocks and the step-wise command input.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/host_settings.h"
#include "hostsim/sim_host.h"

namespace hostsim {

using SettingStore = std::map<std::pair<std::string, std::string>, std::string>;

struct SimSettings {
    SettingStore system;  // 1853
    SettingStore user;    // 1854; 1855 writes here
    std::string home;     // answer of the folder queries
    std::vector<HostTextStyleEntry> textStyles;
    int32_t currentTextStyle = -1;  // -1 = none
    std::array<uint8_t, kDimStyleBlockSize> dimStyle{};
    std::array<uint8_t, kDimLengthBlockSize> dimLengths{};
    HostDimTextBlock dimText{};
    int32_t inputStepCount = 0;  // answer of 1695
    int32_t inputStep = 0;       // last value of 1698

    // Makes `home` and its system data folder `dataName` on disk and points "SYSTEM" / "HOMEDIR"
    // and "SYSDATADIR" of the system store at them. False when the folders cannot be made.
    bool UseFolders(const std::string& homeFolder, const std::string& dataName = "sysdata");
    void SetSystem(const std::string& section, const std::string& key, const std::string& value) {
        system[{section, key}] = value;
    }
    void SetUser(const std::string& section, const std::string& key, const std::string& value) {
        user[{section, key}] = value;
    }
};

void AddSettingsHandlers(HandlerTable& table);

}  // namespace hostsim
