// The substitute host's configuration, kept per host.
#include "hostsim/sim_settings.h"

#include <filesystem>
#include <system_error>

namespace hostsim {

bool SimSettings::UseFolders(const std::string& homeFolder, const std::string& dataName) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(homeFolder) / dataName, error);
    // The error code decides, since create_directories also returns false when the folders already
    // exist.
    if (error) {
        return false;
    }
    // Set only after the folders exist, so a failure leaves `home` and the system store unchanged.
    home = homeFolder;
    SetSystem("SYSTEM", "HOMEDIR", homeFolder);
    SetSystem("SYSTEM", "SYSDATADIR", dataName);
    return true;
}

}  // namespace hostsim
