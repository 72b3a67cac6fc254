// A unite or separation run in a process of its own that stops inside the engine's statement on the second
// file and waits there to be killed: "unite <library> <db dir> <work dir>" or "separate <library> <db dir>".
#include "app/zelmorApp.h"
#include "maintenance/CheckHost.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/UniteSps.h"

#include <QCoreApplication>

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

class Host : public maintenance::CheckHost {
public:
    std::unique_ptr<platform::Progress> createProgress() override {
        return std::make_unique<StopInSecondFile>();
    }
    void showError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 4) return 2;
    setenv("ZELMOR_SQLITE_LIBRARY", argv[2], 1);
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
