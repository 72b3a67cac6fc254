/*
 * Opens SEG-Y files in two external viewers and checks which program is started, with which
 * arguments, and what is said when the program or the file is missing. A shell script takes the
 * viewer's place and writes its arguments to a file, which the test waits for and reads back.
 * Tests that expect a start use a Ui that really launches the script; the failure tests stay with
 * the scripted one and check that nothing was started.
 */
#include "controls/SegyViewers.h"

#include "AppTestFixture.h"
#include "platform/QtUi.h"
#include "support/ScopedEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

using namespace controlstest;
using controls::OpenSegyInSeiSee;
using controls::OpenSegyInYsee;

// A Ui that records like ScriptedUi and really starts the programs.
class LaunchingUi : public support::ScriptedUi {
public:
    bool startProgram(const QString& program, const QStringList& arguments) override {
        // The base call is made for its record only. The result returned is that of the real
        // start, so a failed launch reaches the code under test.
        support::ScriptedUi::startProgram(program, arguments);
        return platform::QtUi().startProgram(program, arguments);
    }
};

class SegyViewers : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        // The blank in the folder name puts one into each SEG-Y path, so even a simple file name
        // would be split if the arguments were joined into one command line.
        QDir(m_dir.path()).mkpath(QStringLiteral("segy dir"));
        app().m_programFolder = m_dir.file(QStringLiteral("bin"));
        app().m_segyDirectory = m_dir.file(QStringLiteral("segy dir"));
    }

    // A viewer that writes the number of its arguments and then each argument on a line of its own.
    QString writeFakeViewer(const QString& name) {
        const QString path = QDir(app().m_programFolder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The output is collected under a temporary name and moved at the end, so the waiting test
        // cannot read half a list.
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/args.txt\"\n"
                "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\" && mv "
                "\"$out.tmp\" "
                "\"$out\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        return path;
    }

    QString segyFile(const QString& name) {
        const QString path = QDir(app().m_segyDirectory).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content does not matter, because the script never opens the file; it only has to
        // exist. The local QFile closes it on return.
        f.write("SEG-Y");
        return path;
    }

    // What the fake viewer received: the count first, then the arguments.
    QStringList viewerArguments() {
        // The script writes next to itself, which is why the file is looked for in the program
        // folder.
        const QString path = QDir(app().m_programFolder).filePath(QStringLiteral("args.txt"));
        // The viewer runs on its own after the start has returned, so its output may take a while.
        // The wait gives up after 20 seconds.
        QDeadlineTimer deadline(20000);
        while (!QFile::exists(path) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile f(path);
        // A readable marker instead of an empty list makes the failed comparison say what went
        // wrong.
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<the viewer did not run>")};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The final line end leaves one empty piece after the split. Only that one is dropped, so
        // an empty last argument would still be seen.
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }
};

TEST_F(SegyViewers, YseeGetsAPathWithBlanksAndQuotesAsOneArgument) {
    LaunchingUi ui;
    const QString viewer = writeFakeViewer(QStringLiteral("ysee"));
    const QString file = segyFile(QStringLiteral("line \"7\" 'a' b.sgy"));
    EXPECT_TRUE(OpenSegyInYsee(app(), QStringLiteral("line \"7\" 'a' b.sgy")));
    // This has to stop the test when it fails, because the next line reads the first element.
    ASSERT_EQ(ui.startedPrograms().size(), 1u);
    EXPECT_EQ(ui.startedPrograms()[0].first, viewer);
    EXPECT_EQ(viewerArguments(), QStringList({QStringLiteral("1"), file}));
}

TEST_F(SegyViewers, YseeWithoutItsProgramSaysSoAndStartsNothing) {
    // The SEG-Y file is there, so the missing program is the only reason left for the refusal.
    segyFile(QStringLiteral("l1.segy"));
    const QString program = QDir(app().m_programFolder).filePath(QStringLiteral("ysee"));
    m_ui.expectMessage(program + QStringLiteral(" file not found!"));
    EXPECT_FALSE(OpenSegyInYsee(app(), QStringLiteral("l1.segy")));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    // Comparing the whole list also shows that no second message followed.
    EXPECT_EQ(m_ui.messageTexts(), QStringList{program + QStringLiteral(" file not found!")});
}

TEST_F(SegyViewers, YseeWithAMissingFileSaysSoAndStartsNothing) {
    // Here the program exists and the file does not, the reverse of the test above.
    writeFakeViewer(QStringLiteral("ysee"));
    const QString missing = QDir(app().m_segyDirectory).filePath(QStringLiteral("nope.segy"));
    m_ui.expectMessage(missing + QStringLiteral(" file not found!"));
    EXPECT_FALSE(OpenSegyInYsee(app(), QStringLiteral("nope.segy")));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    EXPECT_EQ(m_ui.messageTexts(), QStringList{missing + QStringLiteral(" file not found!")});
}

TEST_F(SegyViewers, SeiSeeOpensTheLinesSegyFileInTheConfiguredProgram) {
    LaunchingUi ui;
    const QString viewer = writeFakeViewer(QStringLiteral("SeiSee viewer"));
    // The program comes from the settings as a full path, here with a blank in its own name.
    platform::Profile::writeSettingString(QString::fromLatin1(controls::kSeiseeProgramKey), viewer);
    const QString file = segyFile(QStringLiteral("HU \"12\" 03.segy"));
    // This function takes the name of the line and adds ".segy" itself, whereas OpenSegyInYsee is
    // given the complete file name.
    EXPECT_TRUE(OpenSegyInSeiSee(app(), QStringLiteral("HU \"12\" 03")));
    ASSERT_EQ(ui.startedPrograms().size(), 1u);
    EXPECT_EQ(ui.startedPrograms()[0].first, viewer);
    EXPECT_EQ(viewerArguments(), QStringList({QStringLiteral("1"), file}));
}

TEST_F(SegyViewers, SeiSeeWithAMissingFileSaysSoAndStartsNothing) {
    platform::Profile::writeSettingString(QString::fromLatin1(controls::kSeiseeProgramKey),
                                          writeFakeViewer(QStringLiteral("seisee")));
    const QString missing = QDir(app().m_segyDirectory).filePath(QStringLiteral("L-9.segy"));
    m_ui.expectMessage(missing + QStringLiteral(" file not found!"));
    EXPECT_FALSE(OpenSegyInSeiSee(app(), QStringLiteral("L-9")));
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

TEST_F(SegyViewers, SeiSeeWithAMissingProgramSaysSoAndStartsNothing) {
    segyFile(QStringLiteral("L-9.segy"));
    const QString program = m_dir.file(QStringLiteral("no/such/seisee"));
    platform::Profile::writeSettingString(QString::fromLatin1(controls::kSeiseeProgramKey), program);
    m_ui.expectMessage(program + QStringLiteral(" file not found!"));
    EXPECT_FALSE(OpenSegyInSeiSee(app(), QStringLiteral("L-9")));

    // The default names a program looked up on PATH.
    platform::Profile::remove(platform::Profile::kSettings, QString::fromLatin1(controls::kSeiseeProgramKey));
    {
        // PATH is narrowed to a folder without such a program, so the outcome does not depend on
        // what the machine has installed. The message then carries the bare name, as no path was
        // found.
        const support::ScopedEnv path("PATH", m_dir.path().toLocal8Bit().constData());
        m_ui.expectMessage(QStringLiteral("seisee file not found!"));
        EXPECT_FALSE(OpenSegyInSeiSee(app(), QStringLiteral("L-9")));
    }
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

TEST(SegyProgram, BareNamesAreLookedUpOnPath) {
    EXPECT_EQ(controls::ResolveProgram(QStringLiteral("sh")),
              QStandardPaths::findExecutable(QStringLiteral("sh")));
    // Without this check the comparison above would also pass if both lookups came back empty.
    EXPECT_FALSE(controls::ResolveProgram(QStringLiteral("sh")).isEmpty());
    EXPECT_TRUE(controls::ResolveProgram(QStringLiteral("/no/such/program")).isEmpty());
    EXPECT_TRUE(controls::ResolveProgram(QString()).isEmpty());
}

} // namespace
