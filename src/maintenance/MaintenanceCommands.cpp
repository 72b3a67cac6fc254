/*
 * Connects the maintenance commands of the main window to the classes that do the work. install
 * hands over registerIn, which ties command ids to static handlers, and registers the functions
 * that open the modal windows. A typical handler asks the user, builds a CommandHost on the parent
 * window, runs a worker with it and shows the closing message. Listing handlers open a report
 * first and close it under the same name afterwards. The SPS fixes go in two steps on one SpsFixes
 * object: a prepare step finds the files, the user agrees, and Commit keeps the changes.
 */
#include "maintenance/MaintenanceCommands.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "controls/SelectOne.h"
#include "maintenance/Browse.h"
#include "maintenance/CheckContent.h"
#include "maintenance/CheckDatabase.h"
#include "maintenance/CheckText.h"
#include "maintenance/CurrentUsers.h"
#include "maintenance/DatabaseInfo.h"
#include "maintenance/EmptyDatabase.h"
#include "maintenance/IndexTools.h"
#include "maintenance/InfoEmpty.h"
#include "maintenance/MainDataFixes.h"
#include "maintenance/MasterTable.h"
#include "maintenance/MissingPoints.h"
#include "maintenance/MissingPointsCheck.h"
#include "maintenance/Pragmas.h"
#include "maintenance/Recompute.h"
#include "maintenance/RelationChecks.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/SpsFixes.h"
#include "maintenance/SubDatabase.h"
#include "maintenance/UniteSps.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

namespace {

// The window side of a command's job: progress windows over the main window and error boxes.
class CommandHost : public CheckHost {
public:
    // The parent may be any window the command was started from; progress windows are created over
    // it.
    explicit CommandHost(QWidget* parent) : m_parent(parent) {}
    std::unique_ptr<platform::Progress> createProgress() override {
        return platform::ui().createProgress(m_parent);
    }
    void showError(const QString& text) override {
        platform::ui().messageBox(text, QString(), platform::MB_OK);
    }

private:
    // Not owned: the window has to outlive the host, which lives on the stack of one handler.
    QWidget* m_parent;
};

// An empty message means there is nothing left to tell, and no box opens. The overload below does
// the same for the outcome of a recompute.
void showClosing(const SpsMoveOutcome& outcome) {
    if (!outcome.message.isEmpty()) platform::ui().messageBox(outcome.message, QString(), platform::MB_OK);
}

void showClosing(const RecomputeOutcome& outcome) {
    if (!outcome.message.isEmpty()) platform::ui().messageBox(outcome.message, QString(), platform::MB_OK);
}

void say(const QString& text) {
    if (!text.isEmpty()) platform::ui().messageBox(text, QString(), platform::MB_OK);
}

// Only an explicit Yes counts; any other result of the box is taken as a No.
bool agree(const QString& question) {
    return platform::ui().messageBox(question, QString(), platform::MB_YESNO) == platform::IDYES;
}

// The SPS fixes ask before they change anything: the files and the rows each changes.
bool agreeToFix(const char* question, const std::vector<FixFile>& files) {
    // Counts the files that will be changed: of 5 files with 2 skipped, the question names 3. The
    // question text must take the rows as %1, this count as %2 and the list of files as %3.
    int count = 0;
    for (const FixFile& file : files)
        count += file.skipped ? 0 : 1;
    QString text = formatText(question, {QString::number(SpsFixes::RowsOf(files)), QString::number(count),
                                         SpsFixes::FilesList(files, false)});
    // The two extra paragraphs appear only when they have something to list, so an ordinary
    // question stays short.
    const QString skipped = SpsFixes::FilesList(files, true);
    if (!skipped.isEmpty()) text += formatText("\n\nAlready converted, left out:\n%1", {skipped});
    const QString left = SpsFixes::LeftList(files);
    if (!left.isEmpty())
        text += formatText("\n\nLeft as they are, not counted above (not this main database's as it knows "
                           "them):\n%1",
                           {left});
    return agree(text);
}

// What a fix's Commit kept after a Cancel or a failure (the failure's own box came first); nothing after a
// full run. done says what the fix did to a file ("emptied of their zero values").
void sayWhatWasKept(const SpsFixes& fixes, CheckEnd end, const char* done) {
    // Has to be called after Commit, since it reads from the fixes which files were kept and which
    // were left.
    if (end == CheckEnd::Completed) return;
    const QStringList& kept = fixes.committed();
    const QStringList& left = fixes.left();
    // With 2 files kept and 3 left, a cancelled split reads "Cancelled: 2 of 5 SPS files split:",
    // followed by both lists.
    const QString total = QString::number(kept.size() + left.size());
    // Stands in for an empty list, so that no heading is left with nothing under it.
    const QString none = QStringLiteral("(none)");
    say(formatText(end == CheckEnd::Cancelled
                       ? "Cancelled: %1 of %2 SPS files %3:\n%4\n\nLeft as they were:\n%5"
                       : "%1 of %2 SPS files %3 before the failure:\n%4\n\n"
                         "Left as they were:\n%5",
                   {QString::number(kept.size()), total, QString::fromLatin1(done),
                    kept.isEmpty() ? none : kept.join(QLatin1Char('\n')),
                    left.isEmpty() ? none : left.join(QLatin1Char('\n'))}));
}

// Shared by the border and the river command. The table name goes on to ListIntervals, which tests
// only for "rivers" and reads borders for anything else.
void listIntervals(QWidget* parent, const char* table, const char* listing, const char* title) {
    CzelmorApp& app = theApp();
    CSelectOne picker(app, parent);
    picker.m_caption = QStringLiteral("Select country!");
    picker.m_table = QStringLiteral("countries");
    picker.m_column = QStringLiteral("country");
    picker.m_value = QStringLiteral("country");
    // A cancelled choice ends the command before a listing file is opened.
    if (platform::ui().runModal(picker) != platform::IDOK) return;
    // The time in the name lets listings made in different seconds stand side by side. The name is
    // built once, as opening and closing must use the same one.
    const QString name =
        formatText("%1_%2.txt", {QString::fromUtf8(listing), QString::number(app.GetUnixTimeNow())});
    // After OK the picker's m_value goes into the title, and its m_rowid selects the country
    // below.
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, formatText(title, {picker.m_value}));
    if (!report) return;
    // The result of the listing is not needed here: ListIntervals shows its own errors through
    // this host.
    CommandHost host(parent);
    // The listing is closed and shown also after a failed query.
    MainDataFixes(app, host).ListIntervals(*report, QString::fromLatin1(table), picker.m_rowid);
    controls::CloseAndShowListing(app, *report, name);
}

// The developer's commands rewrite whole database files: each says which and asks first.
bool agreeToChange(const char* question, std::initializer_list<QString> values) {
    return agree(formatText(question, values));
}

// Gives the question the full path in the working directory. The name comes from UniteSps itself,
// so the question follows when that name changes.
QString unitedPath(db::SpsKind kind) {
    return QDir(theApp().m_workingDirectory).filePath(UniteSps::UnitedName(kind));
}

// Asked before a UniteSps is built, so a No leaves everything untouched. The question names the
// target because a file already there is lost.
bool agreeToUnite(db::SpsKind kind) {
    return agreeToChange(
        "Unite the %1 SPS database files into %2?\nA file of that name is replaced.",
        {kind == db::SpsKind::TwoD ? QStringLiteral("2D") : QStringLiteral("3D"), unitedPath(kind)});
}

// Names the database directory, where the per-project files are.
bool agreeToSeparate(db::SpsKind kind) {
    return agreeToChange(
        "Separate the united %1 SPS database into the per-project SPS database files of %2?",
        {kind == db::SpsKind::TwoD ? QStringLiteral("2D") : QStringLiteral("3D"), theApp().m_dbDirectory});
}

// The copy of the database that keeps the objects of the kept countries (rowids), once agreed to.
void subDatabase(QWidget* parent, const char* subdirectory, const std::vector<std::int64_t>& kept) {
    CzelmorApp& app = theApp();
    const QString folder = QString::fromLatin1(subdirectory);
    // The countries are shown by their rowids, not their names: {13, 30} reads "13, 30".
    QStringList countries;
    for (std::int64_t id : kept)
        countries.append(QString::number(id));
    // CopyPath gives the path of the copied database file; the question shows only its folder. The
    // user is also told that the program goes on with the copy, since later commands then act on
    // that one.
    if (!agreeToChange("Copy the database and its SPS files into %1, keep there only the objects of the "
                       "countries %2 and go on working on the copy?",
                       {QFileInfo(SubDatabase::CopyPath(app.m_seismicDatabase, folder)).absolutePath(),
                        countries.join(QStringLiteral(", "))}))
        return;
    CommandHost host(parent);
    // The message of Create is shown if it has one; an empty message opens no box.
    say(SubDatabase(app, host).Create(folder, kept).message);
}

// Takes the current time at each call, so a handler calls it once and keeps the result: a second
// call could give another name. "spsversion" at time 1000 gives "spsversion_1000.txt".
QString reportName(const char* prefix) {
    return formatText("%1_%2.txt", {QString::fromUtf8(prefix), QString::number(theApp().GetUnixTimeNow())});
}

} // namespace

// The dialog runs its checks itself; how it was closed does not matter here.
void MaintenanceCommands::OnCheckReferences(QWidget* parent) {
    CCheckDatabase dialog(theApp(), parent);
    platform::ui().runModal(dialog);
}

void MaintenanceCommands::OnCheckContent(QWidget* parent) {
    CCheckContent dialog(theApp(), parent);
    platform::ui().runModal(dialog);
}

// This handler and the next three ask nothing themselves: they run one recompute and show its
// closing message. The host is a local variable because the Recompute works through it and must
// not outlive it.
void MaintenanceCommands::OnCalculateAlinesGfps(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).CalculateAlinesGfps());
}

void MaintenanceCommands::OnCalculateLinesCdps(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).CalculateLinesCdps());
}

void MaintenanceCommands::OnSetLinesGfpsFromAlines(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).SetLinesGfpsFromAlines());
}

void MaintenanceCommands::OnSetLineNumbersToOne(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).SetLineNumbersToOne());
}

// The report is opened before the check, and without a report nothing is checked. It is closed and
// shown however the check ends, so a part result can be read too.
void MaintenanceCommands::OnCheckSpsVersion(QWidget* parent) {
    CzelmorApp& app = theApp();
    const QString name = reportName("spsversion");
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, QStringLiteral("Checking correctness of SPS version during input"));
    if (!report) return;
    CommandHost host(parent);
    RelationChecks(app, host).CheckSpsVersion(*report);
    controls::CloseAndShowListing(app, *report, name);
}

// Only lists; the conversion is a command of its own. The lines are gathered first and written in
// one go after the scan.
void MaintenanceCommands::OnCheckOctalFfids(QWidget* parent) {
    CzelmorApp& app = theApp();
    const QString name = reportName("Check octal FFIDs");
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, QStringLiteral("Check octal FFIDs"));
    if (!report) return;
    CommandHost host(parent);
    std::vector<OctalLine> lines;
    // A scan that ends early still lists what it found.
    RelationChecks(app, host).ScanOctalFfids(false, lines);
    RelationChecks::WriteOctalList(*report, lines);
    controls::CloseAndShowListing(app, *report, name);
}

// Scans, asks and converts with one RelationChecks object and one list of lines, so that the
// conversion works on the lines the question counted.
void MaintenanceCommands::OnConvertOctalFfids(QWidget* parent) {
    CzelmorApp& app = theApp();
    CommandHost host(parent);
    RelationChecks checks(app, host);
    std::vector<OctalLine> lines;
    // An unfinished scan ends the command here, unlike in OnCheckOctalFfids: the counts in the
    // question would cover only part of the lines.
    if (checks.ScanOctalFfids(true, lines) != CheckEnd::Completed) return;
    QString question = formatText("Convert the FFIDs of %1 lines from octal to decimal?",
                                  {QString::number(RelationChecks::ConvertibleCount(lines))});
    // The sentences about lines left alone are added only when there are such lines, so the user
    // learns why the first number can be smaller than expected.
    if (const int before = RelationChecks::ConvertedBeforeCount(lines); before > 0)
        question += formatText(" %1 lines converted before are left as they are.", {QString::number(before)});
    if (const int unread = RelationChecks::NotReadCount(lines); unread > 0)
        question +=
            formatText(" %1 lines whose SPS file was not read are left as they are; the listing names "
                       "them.",
                       {QString::number(unread)});
    question += QStringLiteral(" A converted line is recorded in its SPS file and never converted again.");
    if (platform::ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    // Opened only after the Yes, so that a No leaves no empty listing behind.
    const QString name = reportName("Convert octal FFIDs");
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, QStringLiteral("Convert octal FFIDs"));
    // Without a listing nothing is converted, as there would be no record of the lines changed.
    if (!report) return;
    // A Cancel or a failure still lists what was done; the listing is written whole or not at all.
    checks.ConvertOctalFfids(*report, lines);
    controls::CloseAndShowListing(app, *report, name);
}

// The dialog comes first, so a Cancel opens no listing. Its m_countOnly switches the check's last
// argument on only when it is exactly 1.
void MaintenanceCommands::OnListMissingPoints(QWidget* parent) {
    CMissingPoints dialog(parent);
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    CzelmorApp& app = theApp();
    const QString name = reportName("Check source and receiver points");
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(
        app, name, QStringLiteral("X tábla pontok létezésének ellenőrzése az S és R táblákban"));
    if (!report) return;
    CommandHost host(parent);
    // The listing is closed and shown whichever way the walk ended.
    MissingPointsCheck(app, *report, host, dialog.m_countOnly == 1).Run();
    controls::CloseListing(app, *report, name);
}

// The kind in the question and the kind given to UniteSps are separate arguments and must be kept
// the same; this holds for the 3D command and the two separating commands as well.
void MaintenanceCommands::OnUniteSps2D(QWidget* parent) {
    if (!agreeToUnite(db::SpsKind::TwoD)) return;
    CommandHost host(parent);
    showClosing(UniteSps(theApp(), host, db::SpsKind::TwoD).Run());
}

void MaintenanceCommands::OnUniteSps3D(QWidget* parent) {
    if (!agreeToUnite(db::SpsKind::ThreeD)) return;
    CommandHost host(parent);
    showClosing(UniteSps(theApp(), host, db::SpsKind::ThreeD).Run());
}

// Runs the same 3D unite as OnUniteSps3D, with the same question about the same target file; the
// only difference is the true passed to UniteSps.
void MaintenanceCommands::OnOutOfMemory(QWidget* parent) {
    if (!agreeToUnite(db::SpsKind::ThreeD)) return;
    CommandHost host(parent);
    showClosing(UniteSps(theApp(), host, db::SpsKind::ThreeD, true).Run());
}

// Asks first, then runs the separation and shows its closing message, if there is one.
void MaintenanceCommands::OnSeparateSps2D(QWidget* parent) {
    if (!agreeToSeparate(db::SpsKind::TwoD)) return;
    CommandHost host(parent);
    showClosing(SeparateSps(theApp(), host, db::SpsKind::TwoD).Run());
}

void MaintenanceCommands::OnSeparateSps3D(QWidget* parent) {
    if (!agreeToSeparate(db::SpsKind::ThreeD)) return;
    CommandHost host(parent);
    showClosing(SeparateSps(theApp(), host, db::SpsKind::ThreeD).Run());
}

// Number of rows OnBigFile adds. It is a variable that starts from the constant, so it can be set
// lower before the command runs; the question and the insertion both read it and stay in step.
long long MaintenanceCommands::s_bigFileRows = SpsFixes::kBigFileRows;

// The numbers are rowids in the countries table, so they are right only for a database whose
// countries have these rowids. The same goes for the 1 in OnKeepHungary.
void MaintenanceCommands::OnKeepCountry(QWidget* parent) {
    subDatabase(parent, SubDatabase::kFrench, {13, 30});
}

void MaintenanceCommands::OnKeepHungary(QWidget* parent) {
    subDatabase(parent, SubDatabase::kHungarian, {1});
}

// The fixes object must live from the prepare step to Commit, as it holds the changes that are
// still open. Returning in between drops them.
void MaintenanceCommands::OnEmptyZeroValues(QWidget* parent) {
    CommandHost host(parent);
    SpsFixes fixes(theApp(), host);
    std::vector<FixFile> files;
    if (fixes.PrepareEmptyZeroValues(files) != CheckEnd::Completed) return;
    // On No the prepared changes are rolled back.
    if (!files.empty() && !agreeToFix("Empty the zero values of %1 rows in %2 SPS files?\n%3", files)) return;
    // Reached also when no file needs a change: the question is skipped then, but the commit runs
    // and the closing box still tells the user that the command is over.
    const CheckEnd end = fixes.Commit();
    if (end == CheckEnd::Completed)
        say(QStringLiteral("Vége"));
    else
        sayWhatWasKept(fixes, end, "emptied of their zero values");
}

// Plans first, so that the question can name the file the rows go into. A plan that fails ends the
// command without a question.
void MaintenanceCommands::OnBigFile(QWidget* parent) {
    CommandHost host(parent);
    SpsFixes fixes(theApp(), host);
    SpsFixes::BigFilePlan plan;
    if (!fixes.PlanBigFile(plan)) return;
    if (!agree(formatText("Add %1 copies of the last relation of 3D project 99 to the relations of %2?",
                          {QString::number(s_bigFileRows), plan.name})))
        return;
    // BigFile needs a place for its count; the number is not shown here.
    long long inserted = 0;
    fixes.BigFile(plan, s_bigFileRows, inserted);
}

// Ends without a box when there is no file to convert, unlike OnEmptyZeroValues, which still
// reports its end.
void MaintenanceCommands::OnSeparateDayOfYear(QWidget* parent) {
    CommandHost host(parent);
    SpsFixes fixes(theApp(), host);
    std::vector<FixFile> files;
    if (fixes.PrepareSeparateDayOfYear(files) != CheckEnd::Completed || files.empty()) return;
    if (!agreeToFix("Split dofy_hhmmss into dayofyear and hhmmss in %1 rows of %2 3D SPS files?\n%3", files))
        return;
    // Commit runs while the arguments are being evaluated, before the body of sayWhatWasKept reads
    // the kept and the left files from the same object. After a full run no box appears.
    sayWhatWasKept(fixes, fixes.Commit(), "split");
}

// Follows the same steps as OnSeparateDayOfYear: prepare, ask, commit, and a report only after a
// Cancel or a failure.
void MaintenanceCommands::OnConvertCoordinatesToReal(QWidget* parent) {
    CommandHost host(parent);
    SpsFixes fixes(theApp(), host);
    std::vector<FixFile> files;
    if (fixes.PrepareConvertToReal(files) != CheckEnd::Completed || files.empty()) return;
    if (!agreeToFix("Convert the scaled integers of %1 rows in %2 SPS files to real numbers?\n%3", files))
        return;
    sayWhatWasKept(fixes, fixes.Commit(), "converted");
}

void MaintenanceCommands::OnTruncateWellCoordinates(QWidget* parent) {
    CommandHost host(parent);
    MainDataFixes fixes(theApp(), host);
    long long wells = 0;
    // A false means the count failed and its error has been shown, so the command just ends. A
    // count of 0 is no failure, and the question then speaks of 0 wells.
    if (!fixes.CountWellsToTruncate(wells)) return;
    if (!agree(formatText("Truncate the coordinates of %1 wells to whole decimetres?",
                          {QString::number(wells)})))
        return;
    // Needs no closing box: a failure has been shown by the host, and a success ends quietly.
    fixes.TruncateWellCoordinates();
}

// The strings are the table, the start of the listing's file name and its title, where %1 becomes
// the chosen country.
void MaintenanceCommands::OnCheckBorder(QWidget* parent) {
    listIntervals(parent, "borders", "Check border", "Border of %1");
}

void MaintenanceCommands::OnCheckRivers(QWidget* parent) {
    listIntervals(parent, "rivers", "Check rivers", "Rivers of %1");
}

// The question names the main database file, as the change covers the lines of many projects at
// once.
void MaintenanceCommands::OnSetYearOfLines(QWidget* parent) {
    if (!agreeToChange("Set the year and the processor of the processed lines of %1 from their projects?",
                       {theApp().m_seismicDatabase}))
        return;
    CommandHost host(parent);
    const MainDataFixes::YearsOutcome outcome = MainDataFixes(theApp(), host).SetYearOfLines();
    // The two passes are committed separately, so each has its own message. If the second fails,
    // the user still learns how many years were set.
    if (outcome.yearsDone) say(MainDataFixes::YearsMessage(outcome));
    if (outcome.processorsDone) say(MainDataFixes::ProcessorsMessage(outcome));
}

// The warning dialog takes the place of the usual question because it also carries a choice:
// m_emptySps says whether the SPS data is emptied too.
void MaintenanceCommands::OnEmptyDb(QWidget* parent) {
    CzelmorApp& app = theApp();
    CInfoEmpty warning(app.m_seismicDatabase, parent);
    if (platform::ui().runModal(warning) != platform::IDOK) return;
    CommandHost host(parent);
    // After a failed run the program stays open and no closing text appears.
    if (!EmptyDatabase(app, host).Run(warning.m_emptySps != 0)) return;
    say(QStringLiteral("Az adatbázis üres!\nIndítsd újra a zelmor-t!"));
    // The process ends after a successful emptying, so the program does not go on working with
    // what it had loaded. The box has to come first, as it asks the user to start the program
    // again.
    platform::ui().exitProcess(0);
}

// The question mentions the SPS files because the change reaches beyond the main database file.
void MaintenanceCommands::OnDropIndexes(QWidget* parent) {
    if (!agreeToChange("Drop the indexes of %1 and of its separated SPS database files?",
                       {theApp().m_seismicDatabase}))
        return;
    CommandHost host(parent);
    IndexTools(theApp(), host).DropIndexes();
}

// Differs from OnDropIndexes in creating the indexes again after the drop, which the question
// says.
void MaintenanceCommands::OnReindexing(QWidget* parent) {
    if (!agreeToChange(
            "Drop the indexes of %1 and of its separated SPS database files and create them again?",
            {theApp().m_seismicDatabase}))
        return;
    CommandHost host(parent);
    IndexTools(theApp(), host).Reindex();
}

// Gives the command table one handler for each id listed. A new command needs a handler and a row
// here; without the row its id has no handler from this class.
void MaintenanceCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    // A local array is enough: the loop copies each function pointer into its lambda, so nothing
    // refers to the array after the return.
    const std::pair<int, void (*)(QWidget*)> handlers[] = {
        {ID_CHECK_REFERENCES, &OnCheckReferences},
        {ID_CHECK_CONTENT, &OnCheckContent},
        {ID_MAINTENANCE_MINMAXSPS, &OnCalculateAlinesGfps},
        {ID_MAINTENANCE_SETMINMAXCDP, &OnCalculateLinesCdps},
        {ID_BUTTON_LINESALINES, &OnSetLinesGfpsFromAlines},
        {ID_BUTTON_SETLINENAME, &OnSetLineNumbersToOne},
        {ID_BUTTON_SPSVERSION, &OnCheckSpsVersion},
        {ID_BUTTON_CHECKOCTAL, &OnCheckOctalFfids},
        {ID_CONVERT_OCTALFFIDS, &OnConvertOctalFfids},
        {ID_BUTTON_STRANGE2DSPS, &OnListMissingPoints},
        {ID_UNITE_SPS2D, &OnUniteSps2D},
        {ID_UNITE_SPS3D, &OnUniteSps3D},
        {ID_BUTTON_OUTOFMEMORY, &OnOutOfMemory},
        {ID_SEPARATE2DSPS, &OnSeparateSps2D},
        {ID_SEPARATE3DSPS, &OnSeparateSps3D},
        {ID_KEEP_COUNTRY, &OnKeepCountry},
        {ID_KEEP_HUNGARY, &OnKeepHungary},
        {ID_BUTTON_POINTDEPTH, &OnEmptyZeroValues},
        {ID_BUTTON_BIGFILE, &OnBigFile},
        {ID_DAYOFYEAR, &OnSeparateDayOfYear},
        {ID_BUTTON_REALXY, &OnConvertCoordinatesToReal},
        {ID_BUTTON_TRUNCATE, &OnTruncateWellCoordinates},
        {ID_CHECKBORDER, &OnCheckBorder},
        {ID_CHECK_RIVER, &OnCheckRivers},
        {ID_SET_YEAR, &OnSetYearOfLines},
        {ID_BUTTON_EMPTY, &OnEmptyDb},
        {ID_DROP_INDEX, &OnDropIndexes},
        {ID_REINDEX, &OnReindexing},
    };
    // The init capture handler = handler is there because C++17 does not let a lambda capture a
    // structured binding directly. The window is captured as a pointer and must live as long as
    // the commands can be run. The handlers call theApp() when they run, not at registration, and
    // hasTheApp is passed along with each of them.
    for (const auto& [id, handler] : handlers)
        commands.setHandler(
            id, [mainWindow, handler = handler] { handler(mainWindow); }, &hasTheApp);
}

// The commands need a command table and a main window, so only the function that binds them is
// handed over here. The modal windows need neither and are registered at once.
void MaintenanceCommands::install() {
    app::Windows::addCommandBinder(&MaintenanceCommands::registerIn);
    registerWindows();
}

// Each entry builds its dialog on the stack when the window is opened, so every opening starts
// with a new dialog and theApp() is not called before that. The result of the modal run goes back
// to whoever opened the window.
void MaintenanceCommands::registerWindows() {
    app::Windows::setModal(app::ModalWindow::DatabaseInfo, [](QWidget* parent) {
        CDatabaseInfo dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::Pragmas, [](QWidget* parent) {
        CPragmas dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::Browse, [](QWidget* parent) {
        CBrowse dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::MasterTable, [](QWidget* parent) {
        CMasterTable dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    // Gets only the users directory instead of the whole application, unlike the dialogs above.
    app::Windows::setModal(app::ModalWindow::CurrentUsers, [](QWidget* parent) {
        CCurrentUsers dialog(theApp().m_usersDirectory, parent);
        return platform::ui().runModal(dialog);
    });
}

} // namespace maintenance
