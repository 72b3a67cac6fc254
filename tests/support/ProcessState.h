#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {
class CredentialStore;
class Ui;
} // namespace platform

namespace support {

// What of the process a test may change but must put back: the environment, the zone the C library
// last read, the locale, the current folder, the application's names and settings format, the person's
// door and the credential store in force, the file size limit and its signal. Taken before and after
// each test, it names whatever a test left changed, so that no test depends on the order they run in.
struct ProcessState {
    std::map<std::string, std::string> environment;
    // A fixed instant as the C library renders it in local time without being told to read TZ again:
    // the zone it holds, which can differ from what TZ says.
    std::string localTime;
    std::string locale;
    std::string qtLocale;
    std::string currentFolder;
    std::string organizationName;
    std::string organizationDomain;
    std::string applicationName;
    int settingsFormat = 0;
    platform::Ui* ui = nullptr;
    platform::CredentialStore* credentialStore = nullptr;
    unsigned long long fileSizeLimit = 0;
    std::uintptr_t fileSizeSignal = 0;
    unsigned umask = 0;
    // What each added probe read, in the order they were added.
    std::vector<std::string> probed;

    static ProcessState now();

    // One line for each part that differs from earlier, saying what it was and what it is.
    std::vector<std::string> changesSince(const ProcessState& earlier) const;

    // Puts every part back as this state holds it.
    void restore() const;
};

// Adds a part that a library above the platform keeps (the window registry) to what ProcessState takes:
// read gives a text that changes when the part changes, putBack sets it as the process had it at start.
// Returns true, for a namespace-scope initialiser.
bool addStateProbe(std::string name, std::function<std::string()> read, std::function<void()> putBack);

} // namespace support
