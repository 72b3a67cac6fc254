// The "Clean txt" window, reached through the Maintenance ribbon command.
#include "SpsTestSupport.h"

#include "app/AppCommands.h"
#include "app/CommandTable.h"
#include "app/RibbonLayout.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "sps/CleanTxt.h"
#include "sps/Registration.h"
#include "support/AppFixture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QLabel>

#include <algorithm>
#include <memory>

using namespace spstest;

namespace {

// Runs the window that strips unwanted bytes from picked text files, and checks both what its list
// shows and what is left on disk. A test writes small files into the temporary folder, queues the
// picker's answer on m_ui and then triggers the selection, so the answer has to be queued before
// the call that asks for it. One test goes through the ribbon command and a modal handler, another
// builds the window directly and calls its handlers itself.
class CleanTxtTest : public support::AppFixture {
protected:
    CleanTxtTest() : support::AppFixture({.windows = true}) {}

    // The bytes are written as given, so a test controls line ends and control characters exactly;
    // the returned path is what the picker is later told to answer.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        writeAll(path, bytes);
        return path;
    }

    // The rows of the window's list, as "filename|clean".
    static QStringList rows(const CCleanTxt& dlg) {
        QStringList out;
        for (int r = 0; r < dlg.list()->GetItemCount(); ++r)
            out << dlg.list()->GetCellText(r, 0) + QLatin1Char('|') + dlg.list()->GetCellText(r, 1);
        return out;
    }
};

} // namespace

TEST_F(CleanTxtTest, TheRibbonCommandIsEnabledOnceTheWindowIsRegistered) {
    app::CommandTable commands;
    app::AppCommands appCommands(nullptr);
    appCommands.registerIn(commands);
    const std::vector<int> ribbon = app::ribbonCommandIds();
    // The id must be on the ribbon at all, otherwise the two enabled checks below would say
    // nothing about what a user can reach.
    ASSERT_NE(std::find(ribbon.begin(), ribbon.end(), int(app::AppCommands::ID_BUTTON_CLEANTXT)),
              ribbon.end());
    // Registering the command does not enable it. It stays disabled until registerSps has run, so
    // this check has to come before that call.
    EXPECT_FALSE(commands.isEnabled(app::AppCommands::ID_BUTTON_CLEANTXT));
    sps::registerSps();
    EXPECT_TRUE(commands.isEnabled(app::AppCommands::ID_BUTTON_CLEANTXT));
}

TEST_F(CleanTxtTest, EveryPickedFileIsCleanedAndATabLeavesItsFileAlone) {
    sps::registerSps();
    app::CommandTable commands;
    app::AppCommands appCommands(nullptr);
    appCommands.registerIn(commands);

    // Four bytes go: the three of the UTF-8 byte order mark and one of the two carriage returns,
    // which leaves R1 with a normal CR LF.
    const QString first = file("a.R", QByteArray("\xEF\xBB\xBFR1\r\r\n"));
    const QByteArray tabbed("R1\tR2\r\n");
    const QString second = file("b.R", tabbed);
    const QString third = file("c.R", QByteArray("R1\x0c\r\n"));
    // The handler is stored here and runs inside commands.execute below, when the window opens. It
    // returns an int, so it uses EXPECT checks: a gtest ASSERT needs a function returning void.
    m_ui.onModal<CCleanTxt>([&](CCleanTxt& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
        EXPECT_EQ(dlg.objectName(), QStringLiteral("456"));
        EXPECT_EQ(dlg.selectLabel()->text(), QStringLiteral("select files!"));
        EXPECT_EQ(dlg.selectLabel()->m_textColor, m_app->m_colorclick);
        EXPECT_TRUE(dlg.folderLabel()->text().isEmpty());
        EXPECT_EQ(dlg.list()->GetColumnCount(), 2);
        EXPECT_TRUE(dlg.list()->showGrid());
        EXPECT_EQ(dlg.list()->m_sortable, 1);
        EXPECT_EQ(dlg.list()->m_keepSorted, 1);
        m_ui.queueOpenFileNames({first, second, third});
        emit dlg.selectLabel()->clicked();
        EXPECT_EQ(dlg.folderLabel()->text(), QDir::toNativeSeparators(m_dir.path()));
        EXPECT_EQ(rows(dlg), (QStringList{"a.R|4 dirty characters are removed", "b.R|tab found",
                                          "c.R|1 dirty characters are removed"}));
        // A file cleaned before is clean now.
        m_ui.queueOpenFileNames({third});
        dlg.OnSelectFiles();
        // One row is left, so a new pick replaces the previous rows instead of adding to them.
        EXPECT_EQ(rows(dlg), QStringList{"c.R|No dirty characters are found."});
        // Cancelling the picker changes nothing.
        m_ui.queueOpenFileNames({});
        dlg.OnSelectFiles();
        EXPECT_EQ(dlg.list()->GetItemCount(), 1);
        return int(platform::IDOK);
    });
    ASSERT_TRUE(commands.execute(app::AppCommands::ID_BUTTON_CLEANTXT));
    EXPECT_EQ(readAll(first), QByteArray("R1\r\n"));
    EXPECT_EQ(readAll(second), tabbed);
    EXPECT_EQ(readAll(third), QByteArray("R1\r\n"));
    // A backup named with _original exists for the two files that were changed. The file with the
    // tab was not rewritten and has none.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"a.R", "a_original.R", "b.R", "c.R", "c_original.R"}));
}

TEST_F(CleanTxtTest, OutcomeTexts) {
    // Negative results are reasons for not cleaning, zero means nothing was found, and a positive
    // number is the count of removed bytes.
    EXPECT_EQ(CCleanTxt::outcomeText(-2), QStringLiteral("tab found"));
    EXPECT_EQ(CCleanTxt::outcomeText(-1), QStringLiteral("Error during cleaning file."));
    EXPECT_EQ(CCleanTxt::outcomeText(7), QStringLiteral("7 dirty characters are removed"));
    EXPECT_EQ(CCleanTxt::outcomeText(0), QStringLiteral("No dirty characters are found."));
}

TEST_F(CleanTxtTest, AFileThatCannotBeCleanedIsListedAndTheOthersStillRun) {
    CCleanTxt dlg(*m_app);
    dlg.OnInitDialog();
    // The octal escape takes at most three digits, so this is S, the byte 1, the character 1, CR
    // and LF: the five bytes given as the length.
    const QString good = file("g.S", QByteArray("S\0011\r\n", 5));
    m_ui.queueOpenFileNames({m_dir.file(QStringLiteral("gone.S")), good});
    dlg.OnSelectFiles();
    EXPECT_EQ(rows(dlg),
              (QStringList{"gone.S|Error during cleaning file.", "g.S|1 dirty characters are removed"}));
    // Sorted by file name, the sort is kept across a new pick.
    dlg.list()->SetSortColumns({1});
    // Sort column 1 is the file name. The last check proves it: sorted by outcome, "Error" would
    // come before "No dirty" and gone.S would be first.
    EXPECT_EQ(rows(dlg),
              (QStringList{"g.S|1 dirty characters are removed", "gone.S|Error during cleaning file."}));
    m_ui.queueOpenFileNames({m_dir.file(QStringLiteral("gone.S")), good});
    dlg.OnSelectFiles();
    EXPECT_EQ(rows(dlg),
              (QStringList{"g.S|No dirty characters are found.", "gone.S|Error during cleaning file."}));
}
