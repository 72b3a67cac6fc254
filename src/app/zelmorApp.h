#pragma once

#include "app/CacheIndex.h"
#include "app/SpsConnectionPool.h"
#include "db/CheckedFile.h"
#include "db/Schema.h"
#include "db/SpsBlocks.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Color.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

class QWidget;

namespace platform {
class Progress;
}

// The application object: settings, directories, database connections and lookup caches, and the
// service methods every window calls to run SQL, look up names and get dates. Its error boxes go
// through platform::ui().
class CzelmorApp {
public:
    static constexpr const char* kVersion = "6.6.0.29";
    // The credential store keeps each main database's key under its own name (DbPassName); older setups
    // kept one key, for the database selected, under this name in the settings or in the store.
    static constexpr const char* kDbPassName = "dbPass";
    static constexpr int kCopyChunk = 100000;

    // Sets the fixed values and creates the database objects; the newest application object is the
    // one theApp() returns.
    CzelmorApp();
    ~CzelmorApp();
    CzelmorApp(const CzelmorApp&) = delete;
    CzelmorApp& operator=(const CzelmorApp&) = delete;

    // ----- start-up, title and the settings commands
    // The program's start-up: locale, main window, settings, databases, caches and title. False when the
    // program is to end at once (a message said why, or the process was ended with exitProcess).
    bool InitInstance();
    // Sets the main window's title (formatted in m_message) from the main database and the display state.
    void UpdateTitle();
    // m_buildDate, "%04d.%02d.%02d %s", from the compiler's date and time of this build.
    void FormatBuildDate();
    // 1 when the text editor exists; otherwise shows "%s\ntext editor does not exist!" and returns 0.
    int CheckTextEditor();

    // Lets the person choose the main database and its key. 0 when a new path or key was saved (the caller
    // ends the program); 1 when cancelled or confirmed unchanged; 2 when only the key changed and the
    // credential store could not keep it: nothing was written and the key waits in m_unsavedKey; 3 when
    // the person named a new file, which was created with the program's tables and saved as the main
    // database (the start-up goes on with it). Each file keeps its own key: an empty key field keeps the
    // chosen file's stored key, and the file left keeps its entry.
    int SelectDatabase(const QString& prompt);
    // The settings dialog on the application's values; on OK they are taken and written. IDOK or IDCANCEL.
    int SetSystemVariables();
    // The commands "Select database", "Change db pass", "Set system variables" and "Set network connection".
    void OnSelectDatabase();
    void OnChangePassword();
    void OnSetSystemVariables();
    void OnServer();

    // ----- settings and directories
    // Reads the section "Settings" with its defaults; the key comes from the credential store.
    void ReadSettings();
    // Writes net_port and net_hostname back.
    void WriteNetworkSettings();
    // Writes the settings a person can change (not the key, which goes to the credential store, and
    // not user_version, which is only read).
    void WriteSettings();
    // The credential store's name of the key of the main database at path: one entry per file.
    static QString DbPassName(const QString& path);
    // m_dbPass: the key the credential store keeps for m_seismicDatabase. A key an older setup kept for
    // it (see SettleOlderKey) is used, and moved into the file's own entry.
    platform::Status LoadDbPass();
    // A key an older setup kept in one place (in clear in the settings, or under kDbPassName in the store)
    // belongs to the database selected then, path: it moves into that file's entry when the entry holds
    // none, and leaves its old place only once the store confirmed the move; it is dropped when the entry
    // holds a key already. key: the file's key, the older one where it could not be moved.
    platform::Status SettleOlderKey(const QString& path, QString& key);
    // Keeps key as the key of the main database at path in the credential store (confirmed by reading it
    // back); never in the settings, never in another file's entry. A clear copy left in the settings goes
    // once the store holds the selected file's new key. m_dbPass is not changed.
    platform::Status StoreDbPass(const QString& path, const QString& key);
    // Puts the key in use (m_dbPass) back into the open file's entry, or removes the entry when no key is
    // in use; a change of key that did not happen leaves the store as the file needs it.
    platform::Status RestoreDbPass();
    // m_programFolder and m_usersDirectory: "users" beside the program, or in the user's data folder
    // when it cannot be created or written there.
    void DeriveProgramDirectories(const QString& programFolder);
    // m_dbDirectory and m_dbFileName from m_seismicDatabase.
    void SetDatabasePaths();
    // m_editorDir and m_editorFile from m_texteditor.
    void SetEditorPaths();
    // m_dbModificationTime from the file m_seismicDatabase, "%Y.%m.%d %H:%M:%S" in local time.
    void RefreshDbModificationTime();
    // Creates the six connections and eleven record sets through the factories (local or networked).
    void CreateDatabaseObjects();

    // ----- main and SPS databases (1 success, 0 failure; failures are shown)
    int OpenMainDatabase(const QString& path, const QString& key);
    // Asks whether a file holding tables of another program gets this program's tables.
    static bool AddTablesToForeignDatabase(const QString& path);
    // Checks one table of the file whose listing m_masterSet holds; creates it when missing.
    int CheckTable(CSqliteDB& db, const SchemaTable& table);
    // Set m_sps2DName/m_sps2DPath (3D: m_sps3DName/m_sps3DPath) for the id's block; 1 when the file exists.
    int MakeSps2DPath(int id);
    int MakeSps3DPath(int id);
    // Open and check the file at path on m_sps2DDb (m_sps3DDb); a missing file is made only by a creating
    // opening (an import or a separation's target), else it is refused naming it and nothing is made.
    int OpenSps2DDatabase(const QString& path, db::SpsOpening opening = db::SpsOpening::Existing);
    int OpenSps3DDatabase(const QString& path, db::SpsOpening opening = db::SpsOpening::Existing);
    // Opens the 2D or 3D SPS connection again on the file it holds, as a new connection: what statements
    // of a window left on the old one (settings, TEMP objects that shadow the file's tables, attachments)
    // goes with it, and the next switch to that file keeps the new one. 0 when it held no file or the
    // file could not be opened again (said).
    int ReopenSps(db::SpsKind kind);
    // Separated mode only: opens the block file of the id; a missing one is not made ("SPS file missing
    // (file)" is shown). 0 in united mode, whose file stays open.
    int SwitchSps2DDatabase(const QString& id);
    int SwitchSps3DDatabase(const QString& id);
    // The same switch for a caller that reports a failure itself: nothing is shown but a conversion's
    // word, and the failure, naming the file, comes back. Only an import passes SpsOpening::Create, which
    // makes a missing file. In united mode the open united file is kept while it is the file as it was
    // checked, else opened afresh (TakeUpSps); one missing since the start is opened here, made only by a
    // creating opening.
    platform::Status TrySwitchSps2DDatabase(const QString& id,
                                            db::SpsOpening opening = db::SpsOpening::Existing);
    platform::Status TrySwitchSps3DDatabase(const QString& id,
                                            db::SpsOpening opening = db::SpsOpening::Existing);
    // The switch a command makes before it reads or writes the SPS rows of the id: the connection handed
    // out is the file now at its path, as its rights now allow. Every switch takes a kept file up so: a
    // block file at every switch, the united file (open for the whole run) whenever it is no longer the
    // file as it was checked (device, inode, mode, owner, group, status time or content changed, by
    // another program or by the connection's own writes) and no transaction or statement still holds it.
    platform::Status TakeUpSps(db::SpsKind kind, const QString& id);
    // The name of the SPS file that holds the rows of the owner of the id (an acquired line's for 2D, a 3D
    // project's for 3D) when that file is gone: it is not there while the main database holds figures
    // computed from its rows (record counts, swathes with counts, an envelope). A command that stores
    // something computed from those rows - a recount, an envelope, a conversion, a delete with the
    // owner's SPS rows - must not make the file and read it as empty; it leaves what is stored as it was
    // and names the file. Empty when the file is there, when it was never made (SpsFileNeverMade), over
    // the network (the server holds the files) and for an id that names no block.
    QString MissingSpsFile(db::SpsKind kind, const QString& id) const;
    // The owner of the id never had SPS rows imported: its file is not there and the main database holds
    // nothing computed from it. Nothing is missing then: a delete goes on with the main database's rows
    // alone, a recount finds nothing to count, and no file is made.
    bool SpsFileNeverMade(db::SpsKind kind, const QString& id) const;
    // Separated mode only, and only when the block file exists.
    int OpenExistingSps2DDatabase(int id);
    int OpenExistingSps3DDatabase(int id);
    int OpenSeparate2DTarget(const QString& path);
    // The text encoding of the main database ("UTF-8", "UTF-16le" or "UTF-16be"); empty when none is open.
    // Every SPS file is kept in it, since only files of one encoding can be attached together.
    QString MainTextEncoding() const;
    // Rewrites the SPS file at path once into encoding (the main database's) when it has another (closing
    // db, which must not hold the old file), under progress when given (else a window of its own). Shows
    // nothing: gives the encoding the file had when it was rewritten, an empty text when it needed none; a
    // failure or a Cancel comes back naming the file, which is left unchanged.
    platform::Result<QString> ConvertSpsEncoding(CSqliteDB& db, const QString& path, const QString& encoding,
                                                 platform::Progress* progress = nullptr);
    int OpenSeparate3DTarget(const QString& path);
    // Whether the SPS file at path may be read and changed through this main database, before anything
    // else is done with it (db::spsOwner::Check): refused, saying why and what to do, when another main
    // database wrote it; a success carries no text. Over the network the server keeps the files, and
    // nothing is checked here.
    platform::Result<QString> CheckSpsOwner(const QString& path);
    // Works out, on db just opened on an SPS file, the file's lines that are not this main database's,
    // which every read on db then leaves out (db::spsOwner::KeepOtherLines).
    platform::Status KeepOtherSpsLines(CSqliteDB& db);
    // Whether the SPS file at path may be made, converted, united or separated through this main database
    // (db::spsOwner::MayWrite): refused, saying why and what to do, where it is a copy beside the main
    // database of the folder, which only reads its files. Nothing is checked over the network, or with no
    // main database open (every such write needs it).
    platform::Status MayWriteSps(const QString& path);
    // Off only to measure what the owner check costs (a benchmark); always on in the program.
    bool m_checkSpsOwners = true;
    // Closes the block files that switches keep open besides the current one (both kinds). Whatever
    // closes, replaces, renames, deletes or rewrites SPS files outside the switches calls it first; the
    // switches never read a kept file that changed on disk, but a file being rewritten or removed must not
    // stay open here.
    void CloseParkedSps();
    // The block files kept open besides the current one, of kind.
    std::size_t ParkedSpsCount(db::SpsKind kind) const;

    // ----- lookup caches (1 success, 0 failure with "%s\n%s")
    int LoadCountries();
    int LoadProjections();
    int LoadClients();
    int LoadProcessors();
    int LoadProcessingTypes();
    int LoadContractors();
    int LoadInstruments();
    // All seven in start-up order; stops at the first failure.
    int LoadLookupCaches();

    // ----- query helpers: one connection into one record set; 1 success, 0 failure with "%s\n%s"
    int QueryMainSql(QString sql);
    int QueryMainSql2(QString sql);
    int QuerySps2DSql(QString sql);
    int QuerySps3DSql(QString sql);
    int QuerySeparate2DSql(QString sql);
    int QuerySeparate3DSql(QString sql);
    int QuerySeparate2DSql2(QString sql);
    int QuerySeparate3DSql2(QString sql);
    int QueryUniteSourceSql(QString sql);
    // The same with values bound to the statement's parameters.
    int QueryMainSql(const QString& sql, const std::vector<db::SqlValue>& values);
    int QueryMainSql2(const QString& sql, const std::vector<db::SqlValue>& values);
    int QuerySps2DSql(const QString& sql, const std::vector<db::SqlValue>& values);
    int QuerySps3DSql(const QString& sql, const std::vector<db::SqlValue>& values);

    // ----- statements with an error box (1 success, 0 failure)
    int ExecuteMainSql(QString sql);
    int ExecuteSps2DSql(QString sql);
    int ExecuteSps3DSql(QString sql);
    int ExecuteUniteSourceSql(QString sql);
    int ExecuteMainSql(const QString& sql, const std::vector<db::SqlValue>& values);
    int ExecuteSps2DSql(const QString& sql, const std::vector<db::SqlValue>& values);
    int ExecuteSps3DSql(const QString& sql, const std::vector<db::SqlValue>& values);

    // ----- values from the main database. column, table and keyColumn are names from the program;
    // the key is bound.
    QString SelectValue(QString column, QString table, QString keyColumn, QString key);
    QString GetAprojectIdsOfProject(QString projectId);
    QString GetLineIdsOfAline(QString alineId);
    QString GetOtherProcessorNames(QString projectId, QString processorId);

    // ----- look-ups in the caches: exact, case-sensitive text ("05" is not 5); the first match wins
    QString GetCountryName(QString id);
    QString GetCountryId(QString name);
    QString GetProjectionName(QString id);
    QString GetProjectionId(QString name);
    QString GetClientName(QString id);
    QString GetClientId(QString name);
    QString GetContractorName(QString id);
    QString GetContractorId(QString name);
    QString GetProcessorName(QString id);
    QString GetProcessorId(QString name);
    QString GetProcessingTypeName(QString id);
    QString GetProcessingTypeId(QString name);
    QString GetInstrumentName(QString id);
    QString GetInstrumentId(QString name);

    // ----- VSP codes
    QString GetOffsetTypeName(QString code);
    QString GetSourceTypeName(QString code);
    QString GetOffsetTypeCode(QString name);
    QString GetSourceTypeCode(QString name);

    // ----- dates and times through the engine, on the main database
    QString UnixToDate(QString unixTime);
    QString UnixToDateTime(QString unixTime);
    QString DateToUnix(QString date);
    QString GetCurrentYear();
    QString GetTodayDate();
    QString GetTodayDateDmy();
    QString GetNowDateTime();
    void StartTimer();
    long long GetUnixTimeNow();
    QString GetElapsedTime();

    // Whether an object in the projection system (name, id) may be drawn or exported beside what the map
    // shows: the first object fixes the projection; another one is decided by the question (while
    // m_askProjection is 1) or by the last answer. 1 go on, with the verdict in m_projectionAccepted; 0 the
    // person cancelled the question, and nothing changed.
    int CheckProjection(const QString& projectionName, const QString& projectionId,
                        const QString& objectName);

    // The CDP number of a processed line at a point in stored units (app::FindCdpOnPolyline over the
    // line's CDP points in stored order); 0 when the query fails or the line has no CDP point.
    int FindCdpAtPoint(const QString& lineRowid, int x, int y);

    // Copies source to destination in chunks of 100000 bytes. 1 when copied; 0 with a message when a
    // file cannot be opened, read or written, and then no partial destination is left.
    int CopyFileChunked(QString source, QString destination);

    // ----- settings mirrored from "Settings"
    QString m_workingDirectory;
    QString m_segyDirectory;
    int m_load_unfiltered = 0;
    int m_separated = 1;
    int m_modelessLines = 1;
    int m_user_version = 10;
    QString m_seismicDatabase;
    // The main database's key: held in memory only, never shown, logged or written to the settings.
    QString m_dbPass;
    QString m_texteditor;
    QString m_net_hostname;
    int m_net_port = 1278;
    platform::ColorRef m_colorclick = 0xff0000;
    // Why the key could not be read from, or moved into, the credential store (empty when it could).
    QString m_keyStoreMessage;

    // ----- derived paths
    QString m_programFolder;
    QString m_usersDirectory;
    QString m_dbDirectory;
    QString m_dbFileName;
    QString m_editorDir;
    QString m_editorFile;
    QString m_defaultTextEditor;
    QString m_sps2DName;
    QString m_sps3DName;
    QString m_sps2DPath;
    QString m_sps3DPath;

    // ----- database objects, created once and never closed at exit
    std::unique_ptr<CSqliteDB> m_mainDb;
    std::unique_ptr<CSqliteDB> m_sps2DDb;
    std::unique_ptr<CSqliteDB> m_sps3DDb;
    std::unique_ptr<CSqliteDB> m_separate2DDb;
    std::unique_ptr<CSqliteDB> m_separate3DDb;
    std::unique_ptr<CSqliteDB> m_uniteSourceDb;
    std::unique_ptr<CSqliteDBRecordSet> m_countrySet;
    std::unique_ptr<CSqliteDBRecordSet> m_projectionSet;
    std::unique_ptr<CSqliteDBRecordSet> m_clientSet;
    std::unique_ptr<CSqliteDBRecordSet> m_processorSet;
    std::unique_ptr<CSqliteDBRecordSet> m_processingTypeSet;
    std::unique_ptr<CSqliteDBRecordSet> m_contractorSet;
    std::unique_ptr<CSqliteDBRecordSet> m_instrumentSet;
    std::unique_ptr<CSqliteDBRecordSet> m_masterSet;
    std::unique_ptr<CSqliteDBRecordSet> m_querySet;
    std::unique_ptr<CSqliteDBRecordSet> m_querySet2;
    std::unique_ptr<CSqliteDBRecordSet> m_querySet3;
    int m_networkMode = 0;
    // Start-up turns network mode on when this is set; no setting, switch or command sets it.
    bool m_networkedStart = false;
    // The login of the networked variant: user and password stay empty and are never stored; the key
    // is the main database's, in memory only.
    QString m_loginUser;
    QString m_loginPassword;
    QString m_loginKey;
    // The server refused the main database's connection: the process was ended.
    bool m_serverRefused = false;

    // ----- rights and identity
    int m_mayEdit = 0;
    int m_isRoot = 0;
    QString m_groupName;
    QString m_userName;
    QString m_defaultUserName;
    long long m_processId = 0;

    // ----- fixed values
    int m_coordinateFactor = 100;
    int m_viewParam10 = 10;
    double m_pi = 3.141592653589793;
    int m_ctrlDown = 0;

    // ----- window and display state
    int m_projectsCreated = 0;
    int m_linesCreated = 0;
    int m_sps2DCreated = 0;
    int m_sps3DCreated = 0;
    QString m_currentProjectionId;
    QString m_regionalProject;
    int m_reshowParent = 0;
    int m_reshowParent2 = 0;
    int m_askProjection = 0;
    int m_projectionAccepted = 0;
    int m_projectionChoice = 0;
    int m_listedWells = 100;
    int m_listedWellsInFrame = 100;
    int m_listedUpholes = 100;
    // 1 while the wells, VSP or permits table window runs.
    int m_wellsOpen = 0;
    int m_vspOpen = 0;
    int m_permitsOpen = 0;

    // ----- main window: set by InitInstance, which owns it
    QWidget* m_pMainWnd = nullptr;
    // A key typed in the database selection that the credential store could not keep (this run only).
    QString m_unsavedKey;

    // ----- buffers and texts
    QString m_message;
    QString m_sql;
    QString m_buildDate;
    QString m_dbModificationTime;
    int m_relationsById = 0;
    QStringList m_sharedStrings;
    // The answers of the last SPS export dialog, kept until the program ends (not in Settings).
    QString m_spsOutFolder;
    int m_spsOutVersion = 0;
    int m_spsOutSourceZone = 0;
    int m_spsOutZone = 0;
    QStringList m_searchNotFound;
    long long m_timerStart = 0;

private:
    void ShowMessage(const QString& text);
    // Opens path with key on a second connection of the main database's library and reads the table
    // listing; the empty text when that worked, otherwise why not.
    QString ProbeKey(const QString& path, const QString& key);
    // After a key change that did not happen: the connection goes on with a key that opens file (the key in
    // use, else the key the file's entry held before the change, which another copy of the program may have
    // set) and the entry holds that key; where none opens it, the entry gets back what it held. reopen: the
    // engine was asked to re-key, so the connection is opened again even on the key in use. The text to show.
    QString SettleKeyAfterRefusedChange(const QString& file, const QString& newKey,
                                        const platform::Result<QString>& held, bool keyInUseOpens,
                                        bool reopen);
    int Execute(CSqliteDB& db, const QString& sql, const QString& prefix);
    int Execute(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                const QString& prefix);
    int Query(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql);
    int Query(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql,
              const std::vector<db::SqlValue>& values);
    int LoadCache(CSqliteDBRecordSet& cache, app::CacheIndex& index, const char* sql);
    QString Lookup(CSqliteDBRecordSet& cache, app::CacheIndex& index, int keyColumn, const QString& key);
    // The first cell of a query on the main database into m_querySet; false after a failure (shown).
    bool SelectCell(const QString& sql, const std::vector<db::SqlValue>& values, QString& cell);
    QString JoinColumn0(const CSqliteDBRecordSet& set) const;
    // Opens an SPS file on db as the mode has it: through the server, or here in the main database's
    // text encoding (an existing file of another one rewritten first); 1, or 0 after a failure (shown).
    int OpenSpsFile(CSqliteDB& db, const QString& path, db::SpsKind kind, bool createIndexes,
                    db::SpsOpening opening);
    // OpenSpsFile without showing the failure.
    platform::Status TryOpenSpsFile(CSqliteDB& db, const QString& path, db::SpsKind kind, bool createIndexes,
                                    db::SpsOpening opening);
    platform::Status OpenSps(CSqliteDB& db, db::CheckedFile& checked, const QString& path, db::SpsKind kind,
                             bool createIndexes, db::SpsOpening opening);
    int SwitchSps(db::SpsKind kind, const QString& id);
    platform::Status TrySwitchSps(db::SpsKind kind, const QString& id, db::SpsOpening opening);
    // United mode: the kept connection db opened afresh on its path when the file there is not the one
    // checked (see TakeUpSps).
    platform::Status TakeUpUnitedSps(CSqliteDB& db, db::CheckedFile& checked, db::SpsKind kind,
                                     db::SpsOpening opening);
    // The main database's connection, kept for the whole run, before each statement outside a transaction
    // (CSqliteDB::SetTakeUp): while the file at its path is the one opened, with the same rights, it goes on;
    // otherwise it is opened again as the file now is, with its key, and checked as at the start - a file
    // made read-only is then refused every write by the engine (said as read-only), one made writable is
    // written, one put back by a rename is read and written. Where statements still hold the connection,
    // it cannot be opened again: what it would write is refused, saying why.
    platform::Status TakeUpMainDb(CSqliteDB& db);
    // An import never makes anew an SPS file that was lost: where the owner id's file is not there while the
    // main database holds SPS rows of lines in it, the opening is refused as "SPS file missing", naming the
    // file and those lines; ok otherwise (a file never made, or one that is there).
    platform::Status RefuseLostSpsFile(db::SpsKind kind, const QString& id) const;
    // The name of the owner's SPS file when it is not there on this machine; empty otherwise.
    QString AbsentSpsFile(db::SpsKind kind, const QString& id) const;
    // Whether the main database holds figures computed from the owner's SPS rows (a failed look-up counts).
    bool SpsRowsCounted(db::SpsKind kind, const QString& id) const;
    int OpenExistingSps(db::SpsKind kind, int id);
    // Closes the SPS connection of kind after a refused id or file.
    void ForgetSps(db::SpsKind kind);
    // ----- the networked variant
    // Asks for the server when none is set; false when the person cancelled.
    bool AskServerAtStartup();
    // Connects db to the server's file with the login; false with the reason in failure when it did not.
    bool ConnectToServer(CSqliteDB& db, const QString& file, const QString& key, QString& failure);
    int ConnectMainDatabase(const QString& path, const QString& key);
    platform::Status ConnectSps(CSqliteDB& db, const QString& path, db::SpsKind kind, bool createIndexes);

    app::CacheIndex m_countryIndex;
    app::CacheIndex m_projectionIndex;
    app::CacheIndex m_clientIndex;
    app::CacheIndex m_processorIndex;
    app::CacheIndex m_processingTypeIndex;
    app::CacheIndex m_contractorIndex;
    app::CacheIndex m_instrumentIndex;
    db::CheckedFile m_checkedSps2D;
    db::CheckedFile m_checkedSps3D;
    // The main database file as its opening checked it (see TakeUpMainDb).
    db::CheckedFile m_checkedMain;
    // The block files a walk over many lines left open, by kind (separated mode on this machine only).
    app::SpsConnectionPool m_parkedSps2D;
    app::SpsConnectionPool m_parkedSps3D;
    std::vector<char> m_copyBuffer;
    std::unique_ptr<QWidget> m_mainFrame;
};

// The running application object (the newest one created).
CzelmorApp& theApp();
bool hasTheApp();
