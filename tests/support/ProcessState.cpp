/*
 * Takes a snapshot of settings that hold for the whole process, describes how two snapshots
 * differ, and puts one back. now() reads the fixed settings and then every registered probe,
 * changesSince() compares stored values only, and restore() takes a fresh snapshot to find what
 * has to be reset. Probes are matched to a snapshot's values by their position in one list, so
 * that list may only grow at its end. Some settings can be read only by replacing them for a
 * moment, so a snapshot belongs where no other thread is using them.
 */
#include "support/ProcessState.h"

#include "platform/CredentialStore.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace support {
namespace {

struct Probe {
    std::string name;
    std::function<std::string()> read;
    std::function<void()> putBack;
};

// Built on first use, so headers such as LockWait.h can register probes during static
// initialisation, whatever the order of the translation units.
std::vector<Probe>& probes() {
    static std::vector<Probe> list;
    return list;
}

std::string pointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

std::string pointerText(std::uintptr_t p) {
    return pointerText(reinterpret_cast<const void*>(p));
}

std::string change(const char* what, const std::string& was, const std::string& is) {
    return std::string(what) + " was \"" + was + "\", is \"" + is + "\"";
}

} // namespace

ProcessState ProcessState::now() {
    ProcessState s;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        // Split at the first equals sign, since a value may contain more: A=b=c is the variable A
        // with the value b=c.
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) s.environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // localtime_r, unlike localtime, keeps the rules the C library read last.
    const std::time_t instant = 1700000000;
    std::tm local{};
    localtime_r(&instant, &local);
    char text[64];
    // The instant is fixed, so this text varies with the time zone rules and not with the clock.
    s.localTime = std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", &local));
    if (const char* locale = std::setlocale(LC_ALL, nullptr)) s.locale = locale;
    s.qtLocale = QLocale().name().toStdString();
    s.currentFolder = QDir::currentPath().toStdString();
    s.organizationName = QCoreApplication::organizationName().toStdString();
    s.organizationDomain = QCoreApplication::organizationDomain().toStdString();
    s.applicationName = QCoreApplication::applicationName().toStdString();
    s.settingsFormat = int(QSettings::defaultFormat());
    // Read by putting the same one back at once.
    s.ui = platform::setUi(nullptr);
    platform::setUi(s.ui);
    s.credentialStore = platform::setCredentialStore(nullptr);
    platform::setCredentialStore(s.credentialStore);
    rlimit limit{};
    // Only the soft limit is kept, the one that restore() sets again.
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) s.fileSizeLimit = limit.rlim_cur;
    struct sigaction action {};
    if (sigaction(SIGXFSZ, nullptr, &action) == 0)
        s.fileSizeSignal = reinterpret_cast<std::uintptr_t>(action.sa_handler);
    // umask() has no form that only reads: it returns the old mask while setting a new one, so the
    // old one goes straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    s.umask = unsigned(mask);
    for (const Probe& probe : probes())
        s.probed.push_back(probe.read());
    return s;
}

// This snapshot is the later one: "was" shows the value of earlier and "is" the value held here.
std::vector<std::string> ProcessState::changesSince(const ProcessState& earlier) const {
    std::vector<std::string> changes;
    // This pass finds variables that were unset or changed; the next one finds those that were
    // added.
    for (const auto& [name, value] : earlier.environment) {
        const auto found = environment.find(name);
        if (found == environment.end())
            changes.push_back("environment variable " + name + " was \"" + value + "\", is unset");
        else if (found->second != value)
            changes.push_back(change(("environment variable " + name).c_str(), value, found->second));
    }
    for (const auto& [name, value] : environment)
        if (!earlier.environment.count(name))
            changes.push_back("environment variable " + name + " was unset, is \"" + value + "\"");
    if (localTime != earlier.localTime)
        changes.push_back(change("the C library's local time (TZ put back without tzset()?)",
                                 earlier.localTime, localTime));
    if (locale != earlier.locale) changes.push_back(change("the C locale", earlier.locale, locale));
    if (qtLocale != earlier.qtLocale)
        changes.push_back(change("Qt's default locale", earlier.qtLocale, qtLocale));
    if (currentFolder != earlier.currentFolder)
        changes.push_back(change("the current folder", earlier.currentFolder, currentFolder));
    if (organizationName != earlier.organizationName)
        changes.push_back(change("the organisation name", earlier.organizationName, organizationName));
    if (organizationDomain != earlier.organizationDomain)
        changes.push_back(change("the organisation domain", earlier.organizationDomain, organizationDomain));
    if (applicationName != earlier.applicationName)
        changes.push_back(change("the application name", earlier.applicationName, applicationName));
    if (settingsFormat != earlier.settingsFormat)
        changes.push_back(change("the default settings format", std::to_string(earlier.settingsFormat),
                                 std::to_string(settingsFormat)));
    if (ui != earlier.ui)
        changes.push_back(change("platform::ui()", pointerText(earlier.ui), pointerText(ui)));
    if (credentialStore != earlier.credentialStore)
        changes.push_back(change("the credential store", pointerText(earlier.credentialStore),
                                 pointerText(credentialStore)));
    if (fileSizeLimit != earlier.fileSizeLimit)
        changes.push_back(change("the file size limit", std::to_string(earlier.fileSizeLimit),
                                 std::to_string(fileSizeLimit)));
    if (fileSizeSignal != earlier.fileSizeSignal)
        changes.push_back(change("the file size signal's handler", pointerText(earlier.fileSizeSignal),
                                 pointerText(fileSizeSignal)));
    if (umask != earlier.umask)
        changes.push_back(change("the umask", std::to_string(earlier.umask), std::to_string(umask)));
    // A probe registered between the two snapshots has no earlier value; the three bounds pass
    // over it.
    for (std::size_t i = 0; i < probes().size() && i < probed.size() && i < earlier.probed.size(); ++i)
        if (probed[i] != earlier.probed[i])
            changes.push_back(change(probes()[i].name.c_str(), earlier.probed[i], probed[i]));
    return changes;
}

void ProcessState::restore() const {
    const ProcessState current = now();
    // Goes through the snapshot's copy, because unsetenv alters environ itself.
    for (const auto& entry : current.environment)
        if (!environment.count(entry.first)) unsetenv(entry.first.c_str());
    for (const auto& [name, value] : environment) {
        const auto found = current.environment.find(name);
        if (found == current.environment.end() || found->second != value)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // Runs after the variables are back and even if none differed: TZ may already have its old
    // value while the C library still holds the rules of another.
    tzset();
    if (current.locale != locale) std::setlocale(LC_ALL, locale.c_str());
    if (current.qtLocale != qtLocale) QLocale::setDefault(QLocale(QString::fromStdString(qtLocale)));
    if (current.currentFolder != currentFolder) QDir::setCurrent(QString::fromStdString(currentFolder));
    if (current.organizationName != organizationName)
        QCoreApplication::setOrganizationName(QString::fromStdString(organizationName));
    if (current.organizationDomain != organizationDomain)
        QCoreApplication::setOrganizationDomain(QString::fromStdString(organizationDomain));
    if (current.applicationName != applicationName)
        QCoreApplication::setApplicationName(QString::fromStdString(applicationName));
    if (current.settingsFormat != settingsFormat)
        QSettings::setDefaultFormat(QSettings::Format(settingsFormat));
    platform::setUi(ui);
    platform::setCredentialStore(credentialStore);
    if (current.fileSizeLimit != fileSizeLimit) {
        rlimit limit{};
        // The current limits are read first so that the hard limit goes back unchanged; only the
        // soft one is replaced.
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = rlim_t(fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    }
    if (current.fileSizeSignal != fileSizeSignal)
        std::signal(SIGXFSZ, reinterpret_cast<void (*)(int)>(fileSizeSignal));
    ::umask(mode_t(umask));
    // putBack receives no value: the recorded text only decides whether it runs, and the probe
    // resets to what it knows itself, as the lock wait's does with db::kLockWaitMs.
    for (std::size_t i = 0; i < probes().size() && i < probed.size() && i < current.probed.size(); ++i)
        if (current.probed[i] != probed[i]) probes()[i].putBack();
}

// Returns true so that a namespace-scope constant can be initialised with the call, which
// registers the probe without any code in a test. A probe added after a snapshot was taken does
// not take part in comparisons with it.
bool addStateProbe(std::string name, std::function<std::string()> read, std::function<void()> putBack) {
    probes().push_back({std::move(name), std::move(read), std::move(putBack)});
    return true;
}

} // namespace support
