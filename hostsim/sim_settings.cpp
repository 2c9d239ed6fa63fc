// The substitute host's configuration, kept per host.
#include "hostsim/sim_settings.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace hostsim {

namespace {

std::map<const SimHost*, std::unique_ptr<SimSettings>>& AllSettings() {
    static std::map<const SimHost*, std::unique_ptr<SimSettings>> settings;
    return settings;
}

}  // namespace

bool SimSettings::UseFolders(const std::string& homeFolder, const std::string& dataName) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(homeFolder) / dataName, error);
    if (error) {
        return false;
    }
    home = homeFolder;
    SetSystem("SYSTEM", "HOMEDIR", homeFolder);
    SetSystem("SYSTEM", "SYSDATADIR", dataName);
    return true;
}

SimSettings& SettingsOf(SimHost& host) {
    auto& slot = AllSettings()[&host];
    if (!slot) {
        slot = std::make_unique<SimSettings>();
    }
    return *slot;
}

void ForgetSettings(const SimHost* host) { AllSettings().erase(host); }

}  // namespace hostsim
