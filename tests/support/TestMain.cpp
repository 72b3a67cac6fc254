// Test main: offscreen Qt, a fixed hash seed, the C locale for numbers, settings in a private folder, no
// keyring, and a check that every test leaves the process as it found it.
#include "support/ProcessState.h"
#include "support/ScriptedCredentialStore.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QHashSeed>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Fails a test that leaves process-wide state changed (a fixture that sets TZ without putting back what
// it found, a folder changed into, a door left replaced), names what it changed, and puts it back so that
// the tests after it run as they would alone. A suite's own set-up and tear-down are held to the same.
class ProcessStateCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite&) override {
        m_beforeSuite = support::ProcessState::now();
    }
    void OnTestStart(const ::testing::TestInfo&) override { m_beforeTest = support::ProcessState::now(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::vector<std::string> changes = support::ProcessState::now().changesSince(m_beforeTest);
        for (const std::string& change : changes)
            ADD_FAILURE() << "the test left the process changed: " << change;
        if (!changes.empty()) m_beforeTest.restore();
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        const std::vector<std::string> changes = support::ProcessState::now().changesSince(m_beforeSuite);
        for (const std::string& change : changes)
            std::fprintf(stderr, "[  LEAKED  ] %s left the process changed: %s\n", suite.name(),
                         change.c_str());
        if (!changes.empty()) {
            m_leaked = true;
            m_beforeSuite.restore();
        }
    }
    bool leaked() const { return m_leaked; }

private:
    support::ProcessState m_beforeSuite;
    support::ProcessState m_beforeTest;
    bool m_leaked = false;
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QHashSeed::setDeterministicGlobalSeed();
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The build names the checkout's files (test data, the demo, helper programs) relative to the test
    // executable's folder, so that its compiles do not depend on where the checkout lies: the tests run
    // there, wherever they were started from (CTest starts them there already).
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "cannot change into the test's folder %s\n",
                     qPrintable(QCoreApplication::applicationDirPath()));
        return 1;
    }
    // Settings of the test run go to a folder of their own, never to the user's.
    support::TempDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    // No test reaches the desktop's keyring: where a test installs no store of its own, the store answers
    // as when no keychain service runs, so a run on a desktop neither reads nor writes the person's keyring
    // nor asks them to unlock it, and behaves as it does on a machine without one.
    support::ScriptedCredentialStore noKeyring;
    noKeyring.setReachable(false);
    auto* check = new ProcessStateCheck; // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(check);
    const int failed = RUN_ALL_TESTS();
    return failed != 0 || check->leaked() ? 1 : 0;
}
