// A unite or separation run in a process of its own that stops inside the engine's statement on the second
// file and waits there to be killed: "unite <library> <db dir> <work dir>" or "separate <library> <db dir>".
// "subdb <library> <main database> <key> <settings dir>" stops inside the transaction that cleans the first
// 2D SPS copy of a Hungarian sub-database.
#include "app/zelmorApp.h"
#include "maintenance/CheckHost.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/SubDatabase.h"
#include "maintenance/UniteSps.h"

#include <QCoreApplication>
#include <QSettings>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Reports once the second file's statement runs, then holds the process there.
class StopInSecondFile : public platform::Progress {
public:
    void start(const QString&, int, int) override {}
    void setPos(int pos) override {
        if (pos != 1) return;
        std::printf("in second file\n");
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    bool step() override { return true; }
    void setMessage(const QString&) override {}
    bool cancelled() const override { return false; }
    void finish() override {}
};

// Reports once the first 2D SPS copy's rows are deleted and not yet committed, then holds the process.
class StopInSpsCleaning : public platform::Progress {
public:
    void start(const QString& title, int, int) override {
        m_cleaning2D = title.contains(QLatin1String("2D sps"));
    }
    void setPos(int) override {}
    bool step() override { return true; }
    void setMessage(const QString&) override {
        if (!m_cleaning2D) return;
        std::printf("in 2D cleaning\n");
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    bool cancelled() const override { return false; }
    void finish() override {}

private:
    bool m_cleaning2D = false;
};

class Host : public maintenance::CheckHost {
public:
    explicit Host(bool subDatabase = false) : m_subDatabase(subDatabase) {}
    std::unique_ptr<platform::Progress> createProgress() override {
        if (m_subDatabase) return std::make_unique<StopInSpsCleaning>();
        return std::make_unique<StopInSecondFile>();
    }
    bool m_subDatabase;
    void showError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 4) return 2;
    setenv("ZELMOR_SQLITE_LIBRARY", argv[2], 1);
    if (QByteArray(argv[1]) == "subdb") {
        if (argc < 6) return 2;
        const QString settings = QString::fromLocal8Bit(argv[5]);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
        CzelmorApp app;
        app.m_separated = 1;
        app.m_seismicDatabase = QString::fromLocal8Bit(argv[3]);
        app.m_dbPass = QString::fromLocal8Bit(argv[4]);
        app.SetDatabasePaths();
        if (app.OpenMainDatabase(app.m_seismicDatabase, app.m_dbPass) != 1) return 3;
        Host host(true);
        maintenance::SubDatabase(app, host).Create(QStringLiteral("HU"), {1});
        std::printf("finished without being killed\n");
        return 1;
    }
    CzelmorApp app;
    app.m_dbDirectory = QString::fromLocal8Bit(argv[3]);
    app.m_workingDirectory = argc > 4 ? QString::fromLocal8Bit(argv[4]) : app.m_dbDirectory;
    Host host;
    if (QByteArray(argv[1]) == "unite") {
        app.m_separated = 1;
        maintenance::UniteSps(app, host, db::SpsKind::TwoD).Run();
    } else {
        app.m_separated = 0;
        maintenance::SeparateSps(app, host, db::SpsKind::TwoD).Run();
    }
    std::printf("finished without being killed\n");
    return 1;
}
