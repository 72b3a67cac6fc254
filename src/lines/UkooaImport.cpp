/*
 * Compares CDP coordinates read from files with those stored in the database and writes the
 * checked lines. A reading goes through read(): the blocks are joined by name, lookUp() fetches
 * the stored lines and their coordinates, decide() marks what differs, and sortByName() orders the
 * list; write() then stores the checked rows in one transaction. m_rows and m_table run in
 * parallel by list row, whereas m_blocks, m_blockStart, m_dbRows and m_dbIsFile are indexed by
 * block number, and Row::block leads from the first to the second. The project, country and client
 * ids take part in the lookup, so they have to be set before a reading.
 */
#include "lines/UkooaImport.h"

#include "db/RowEdit.h"
#include "db/Statement.h"
#include "lines/CdpStatistics.h"
#include "lines/NewLineRowid.h"
#include "lines/ProjectReferences.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <set>

namespace lines {

namespace {

QString ukooaStatementFailure(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.sql(), statement.errorText());
}

} // namespace

UkooaImport::UkooaImport(CSqliteDB& db) : m_db(db) {}

// The references are taken over before the lines are counted, so if the count fails they are
// already set while m_linesInProject keeps its former value.
platform::Status UkooaImport::loadProject() {
    platform::Result<ProjectReferences> project = ProjectReferences::load(m_db, m_projectId);
    if (!project) return platform::Status::failure(project.message());
    m_project = project->project;
    m_projectNumber = project->projectNumber;
    m_countryId = project->countryId;
    m_clientId = project->clientId;
    m_projectionId = project->projectionId;

    Statement count(m_db, QStringLiteral("SELECT count() FROM lines WHERE project_id=?"));
    if (count.ok()) count.bind(1, m_projectId);
    // A count query gives one row even when no line matches, so anything but a row is a failure.
    if (!count.ok() || count.step() != db::SQLITE_ROW)
        return platform::Status::failure(ukooaStatementFailure(count));
    m_linesInProject = count.columnInt(0);
    return {};
}

// The country and client ids are part of the line lookup, and all three ids are stored with every
// line written.
bool UkooaImport::referencesChosen() const {
    return !m_countryId.isEmpty() && !m_clientId.isEmpty() && !m_projectionId.isEmpty();
}

platform::Status UkooaImport::readFiles(const QStringList& paths, platform::Progress* progress) {
    return read([&](UkooaBlockReader& reader) { return reader.addFiles(paths, progress); });
}

platform::Status UkooaImport::readContents(const std::vector<QByteArray>& files) {
    // Contents from memory have no file name, so the reader is given none. The first failure ends
    // the loop, and read() then drops what the reader had collected.
    return read([&](UkooaBlockReader& reader) {
        for (const QByteArray& bytes : files) {
            platform::Status status = reader.addBytes(bytes);
            if (!status) return status;
        }
        return platform::Status();
    });
}

// Empties everything indexed by list row or block number together, since a leftover in one of them
// would belong to other rows. The project fields stay.
void UkooaImport::clear() {
    m_blocks.clear();
    m_fileRows.clear();
    m_blockStart.clear();
    m_dbRows.clear();
    m_dbIsFile.clear();
    m_rows.clear();
    m_table.clear();
    m_linesInFiles = 0;
}

platform::Status UkooaImport::read(const std::function<platform::Status(UkooaBlockReader&)>& source) {
    // Whatever was read before goes first: rows of an earlier reading must never be written with the
    // blocks of another.
    clear();
    // The reader is local and its results are taken only after a full success, so a failed or
    // cancelled source leaves the import empty.
    UkooaBlockReader reader;
    platform::Status status = source(reader);
    if (!status) return status;
    // A line given in parts (in one file, or in several files read together) is one line: each part
    // written alone would delete the rows the part before it wrote.
    reader.joinBlocksOfOneName();
    m_blocks = reader.takeBlocks();
    m_fileRows = reader.takeRows();

    // The start of each block is the running sum of the row counts before it: blocks of 3, 2 and 4
    // rows start at 0, 3 and 5. This holds because the joined rows follow one another in block
    // order.
    m_blockStart.resize(m_blocks.size());
    std::size_t start = 0;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        m_blockStart[b] = start;
        start += std::size_t(m_blocks[b].rows);
    }
    m_dbRows.assign(m_blocks.size(), {});
    m_dbIsFile.assign(m_blocks.size(), 0);

    // Until sortByName() runs, list row and block number are the same, because the joined blocks
    // are numbered from 0 without gaps.
    m_rows.resize(m_blocks.size());
    for (const UkooaLineBlock& block : m_blocks) {
        m_rows[std::size_t(block.index)].block = block.index;
        m_table.appendRow({block.name, QString(), QString::number(block.index), QString::number(block.rows),
                           block.increasing ? kOk : kWrong});
    }

    // The order matters: decide() reads the cells and stored rows that lookUp() fills in. Sorting
    // comes last and moves the finished rows.
    status = lookUp();
    if (!status) return status;
    decide();
    sortByName();
    m_linesInFiles = rowCount();
    return {};
}

// The number of placeholders depends on the mode, four with a project and three without, and
// bindLineLookup() must bind in the same order. Ordering by rowid makes the first match the one
// with the lowest rowid.
QString UkooaImport::lineLookupSql() const {
    // Free mode means the lines without project, the only ones a free-mode write may change.
    const QString owner = projectMode() ? QStringLiteral("project_id=?")
                                        : QStringLiteral("(project_id IS NULL OR project_id='')");
    return QStringLiteral("SELECT rowid FROM lines WHERE %1 AND country_id=? AND client_id=? AND line=? ORDER BY "
                          "rowid")
        .arg(owner);
}

void UkooaImport::bindLineLookup(Statement& lines, const QString& name) const {
    int p = 1;
    // Without a project the SQL has no placeholder for it, so the country moves up to position 1.
    if (projectMode()) lines.bind(p++, m_projectId);
    lines.bind(p++, m_countryId);
    lines.bind(p++, m_clientId);
    lines.bind(p++, name);
}

// Finds the stored lines for each list row and sets its target: 0 when there is none, otherwise
// the lowest matching rowid. Stored coordinates are loaded only when exactly one line matches.
platform::Status UkooaImport::lookUp() {
    // Marked before the first query; write() passes it on when it reports that a line has changed
    // since the lookup.
    m_lookedUpAt = db::MarkListing(m_db);
    Statement lines(m_db, lineLookupSql());
    if (!lines.ok()) return platform::Status::failure(ukooaStatementFailure(lines));
    Statement coords(m_db, QStringLiteral("SELECT cdpnumber,easting,northing FROM cdpcoords WHERE line_id=? "
                                          "ORDER BY rowid"));
    if (!coords.ok()) return platform::Status::failure(ukooaStatementFailure(coords));

    for (int r = 0; r < rowCount(); ++r) {
        Row& row = m_rows[std::size_t(r)];
        bindLineLookup(lines, cell(r, ColLine));
        int count = 0;
        std::int64_t first = 0;
        // When binding has failed no step is made; 1 is neither a row nor the end, so the check
        // after the loop reports the failure.
        int rc = lines.ok() ? lines.step() : 1;
        for (; rc == db::SQLITE_ROW; rc = lines.step()) {
            if (count++ == 0) first = lines.columnInt64(0);
        }
        // The statement serves every list row and has to be reset before it can be bound again.
        lines.reset();
        if (rc != db::SQLITE_DONE) return platform::Status::failure(ukooaStatementFailure(lines));
        row.target = first;
        m_table.setCell(r, ColLines, count ? QString::number(count) : QString());
        // With several matches, say rowids 7 and 12, the list shows 2 lines and target is 7, but
        // the line id and stored count stay empty, so decide() takes the row as different.
        if (count != 1) continue;
        m_table.setCell(r, ColLineId, QString::number(first));
        std::vector<UkooaCdpRecord>& stored = m_dbRows[std::size_t(row.block)];
        coords.bind(1, first);
        rc = coords.ok() ? coords.step() : 1;
        // Rowid order is the order in which write() inserted the rows, which lets decide() compare
        // the two sides position by position.
        for (; rc == db::SQLITE_ROW; rc = coords.step())
            stored.push_back(UkooaCdpRecord{row.block, coords.columnInt64(0), coords.columnInt64(1),
                                            coords.columnInt64(2)});
        coords.reset();
        if (rc != db::SQLITE_DONE) return platform::Status::failure(ukooaStatementFailure(coords));
        m_table.setCell(r, ColDbCdps, QString::number(stored.size()));
    }
    return {};
}

// Repeats the lookup for the list already shown, without reading the files or sorting again, so
// list positions stay valid. If the lookup fails, the rows remain undecided and unchecked, and
// setChecked() will not check them.
platform::Status UkooaImport::lookUpAgain() {
    std::vector<char> wasChecked;
    wasChecked.reserve(m_rows.size());
    for (int r = 0; r < rowCount(); ++r) {
        Row& row = m_rows[std::size_t(r)];
        wasChecked.push_back(row.checked ? 1 : 0);
        row = Row{row.block, false, false, 0};
        for (const int c : {ColLineId, ColLines, ColDbCdps, ColSame, ColActivity})
            m_table.setCell(r, c, QString());
    }
    m_dbRows.assign(m_blocks.size(), {});
    m_dbIsFile.assign(m_blocks.size(), 0);
    const platform::Status status = lookUp();
    if (!status) return status;
    // decide() checks rows afresh. Only cleared rows are carried over: a row that was checked
    // before but now equals the database stays unchecked.
    decide();
    // A row the person cleared stays cleared.
    for (int r = 0; r < rowCount(); ++r)
        if (!wasChecked[std::size_t(r)]) setChecked(r, false);
    return {};
}

// Compares each block with its stored coordinates and sets the first check mark. A row starts
// checked when its CDP numbers increase and its content differs from what is stored.
void UkooaImport::decide() {
    for (int r = 0; r < rowCount(); ++r) {
        Row& row = m_rows[std::size_t(r)];
        // An empty stored count means that no line or several lines matched, which never counts as
        // the same. Equal counts also keep the comparison below within the block: with 120 rows
        // read and 119 stored it is not entered.
        bool same = !cell(r, ColDbCdps).isEmpty() && cell(r, ColCdps) == cell(r, ColDbCdps);
        if (same) {
            const std::vector<UkooaCdpRecord>& stored = m_dbRows[std::size_t(row.block)];
            const UkooaCdpRecord* read = m_fileRows.data() + m_blockStart[std::size_t(row.block)];
            for (std::size_t i = 0; same && i < stored.size(); ++i)
                same = read[i].sameValues(stored[i]);
        }
        m_table.setCell(r, ColSame, same ? kYes : kNo);
        row.decided = true;
        // The check mark must be set before setActivity(), which derives its text from it.
        row.checked = cell(r, ColIncreasing) == kOk && !same;
        setActivity(std::size_t(r));
    }
}

// Sorts a list of row indexes and then rebuilds table and rows from it, so both get the same
// order. Data kept by block number need not move, because each Row carries its block along.
void UkooaImport::sortByName() {
    QCollator collator{QLocale(QLocale::Hungarian)};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<int> order(static_cast<std::size_t>(rowCount()));
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps names that the collator finds equal in reading order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return collator.compare(m_table.cell(a, ColLine), m_table.cell(b, ColLine)) < 0;
    });
    StringCellTable sorted(ColumnCount);
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (int r : order) {
        std::vector<QString> cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.push_back(cell(r, c));
        sorted.appendRow(cells);
        rows.push_back(m_rows[std::size_t(r)]);
    }
    m_table = std::move(sorted);
    m_rows = std::move(rows);
}

// An unchecked row does nothing. For a checked one, an empty line count means that no stored line
// was found and one will be inserted; otherwise the stored line is replaced. ColLines must
// therefore be filled in first.
void UkooaImport::setActivity(std::size_t row) {
    const int r = int(row);
    if (!m_rows[row].checked)
        m_table.setCell(r, ColActivity, kNothing);
    else
        m_table.setCell(r, ColActivity, cell(r, ColLines).isEmpty() ? kInsert : kReplace);
}

// Returns the state the row really has afterwards, which may differ from the one asked for: an
// undecided row, one whose CDP numbers do not increase, or one equal to the database cannot be
// checked. Clearing always works. The row must lie within the list.
bool UkooaImport::setChecked(int row, bool checked) {
    Row& r = m_rows[std::size_t(row)];
    if (checked && (!r.decided || cell(row, ColIncreasing) != kOk || cell(row, ColSame) == kYes))
        checked = false;
    r.checked = checked;
    if (r.decided) setActivity(std::size_t(row));
    return checked;
}

int UkooaImport::checkedCount() const {
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.checked; }));
}

bool UkooaImport::canWrite() const {
    return checkedCount() > 0;
}

std::vector<UkooaCdpRecord> UkooaImport::fileRowsOfBlock(int block) const {
    if (block < 0 || std::size_t(block) >= m_blocks.size()) return {};
    // With blocks starting at 0, 3 and 5, block 1 with its 2 rows gives the file rows 3 and 4.
    const auto first = m_fileRows.begin() + std::ptrdiff_t(m_blockStart[std::size_t(block)]);
    return std::vector<UkooaCdpRecord>(first, first + m_blocks[std::size_t(block)].rows);
}

std::vector<UkooaCdpRecord> UkooaImport::dbRowsOfBlock(int block) const {
    if (block < 0 || std::size_t(block) >= m_blocks.size()) return {};
    // After a write the stored rows equal the file's, and m_dbRows still holds those from before
    // it, so the file rows answer instead.
    if (m_dbIsFile[std::size_t(block)]) return fileRowsOfBlock(block);
    return m_dbRows[std::size_t(block)];
}

// Returns positions in dbRows whose values differ from the file row at the same position. Stored
// rows beyond the end of the file rows all differ: with 3 file rows and 5 stored ones, positions 3
// and 4 are always returned. File rows beyond the stored ones are not reported.
std::vector<int> UkooaImport::differingRows(const std::vector<UkooaCdpRecord>& fileRows,
                                            const std::vector<UkooaCdpRecord>& dbRows) {
    std::vector<int> differing;
    for (std::size_t i = 0; i < dbRows.size(); ++i) {
        const UkooaCdpRecord& d = dbRows[i];
        // Compared as the two lists show them.
        const bool same = i < fileRows.size() && d.cdp == fileRows[i].cdp &&
                          metresText(double(d.easting)) == metresText(double(fileRows[i].easting)) &&
                          metresText(double(d.northing)) == metresText(double(fileRows[i].northing));
        if (!same) differing.push_back(int(i));
    }
    return differing;
}

QString UkooaImport::progressCaption(int lines) {
    return QStringLiteral("Inserting new CDP coordinates for %1 lines...").arg(lines);
}

// Writes the checked rows in the order given, or in list order when order is empty. It is all or
// nothing: a failure, a cancel or a line changed since the lookup returns before the commit, and
// the list takes over the results only after it.
WriteResult UkooaImport::write(platform::Progress& progress, const std::vector<int>& order) {
    std::vector<int> rows;
    if (order.empty()) {
        for (int r = 0; r < rowCount(); ++r)
            rows.push_back(r);
    } else {
        rows = order;
    }
    // Positions outside the list and unchecked rows are dropped, so a caller may pass its whole
    // display order.
    std::erase_if(rows, [&](int r) { return r < 0 || r >= rowCount() || !m_rows[std::size_t(r)].checked; });
    WriteResult result;
    if (rows.empty()) return result;

    const int total = int(rows.size());
    progress.start(progressCaption(total), 0, total);
    // Closes the progress window before returning, as each way out after start() must, and reports
    // no lines written.
    auto fail = [&](const QString& message) {
        progress.finish();
        return WriteResult{WriteResult::Outcome::Failed, message, 0};
    };

    // Immediate: the lines looked up at the reading are checked under the write lock this write holds.
    Transaction transaction(m_db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return fail(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()));

    Statement updateLine(m_db, QStringLiteral("UPDATE lines SET cdpcoords=?,project_id=?,country_id=?,"
                                              "projection_id=?,client_id=? WHERE rowid=?"));
    Statement deleteCoords(m_db, QStringLiteral("DELETE FROM cdpcoords WHERE line_id=?"));
    Statement insertLine(m_db, QStringLiteral("INSERT INTO lines (line,cdpcoords,project_id,country_id,"
                                              "projection_id,client_id,rowid) VALUES (?,?,?,?,?,?,?)"));
    Statement insertCoord(m_db, QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) "
                                               "VALUES (?,?,?,?)"));
    Statement lookAgain(m_db, lineLookupSql());
    // Every statement is prepared and tested before the first change, then reused for each line.
    for (const Statement* s : {&updateLine, &deleteCoords, &insertLine, &insertCoord, &lookAgain}) {
        if (!s->ok()) return fail(ukooaStatementFailure(*s));
    }
    // A free-mode line stays without project: the empty text, as the other windows write it.
    const QString projectId = m_projectId.isEmpty() ? QStringLiteral("") : m_projectId;

    // Collected during the loop and applied to the list only after the commit, so that a failure
    // halfway does not show lines as written.
    struct Written {
        int row;
        std::int64_t rowid;
        bool inserted;
    };
    std::vector<Written> written;
    written.reserve(rows.size());
    // Nothing is written when a line listed at the reading is no longer as listed: the list is looked up
    // again and shows what is stored now.
    const auto refuse = [&](const QString& why) {
        // The rollback has to come before lookUpAgain(), which would otherwise read this write's
        // own uncommitted changes. The reason in why is already composed by then, so it still
        // refers to the earlier lookup.
        transaction.rollback();
        progress.finish();
        QString message = why + QStringLiteral(".\nNo CDP coordinates are written.");
        const platform::Status looked = lookUpAgain();
        if (!looked) message += QStringLiteral("\n") + looked.message();
        return WriteResult{WriteResult::Outcome::Failed, message, 0};
    };
    for (int r : rows) {
        // Returning here skips the commit, so lines handled before the cancel are not kept either.
        if (!progress.step()) {
            progress.finish();
            return WriteResult{WriteResult::Outcome::Cancelled, QString(), 0};
        }
        const Row& row = m_rows[std::size_t(r)];
        std::int64_t rowid = row.target;
        // A target of 0 means that the lookup found no line, so one is inserted below; any other
        // value is the rowid of the line to replace.
        if (rowid != 0) {
            updateLine.bindAll(
                {cell(r, ColDbCdps), projectId, m_countryId, m_projectionId, m_clientId, rowid});
            // SQLite counts a matched row as changed even when its values stay the same, so a
            // count of 0 means the rowid is gone. It must be read before the delete below, which
            // sets a count of its own.
            if (updateLine.exec() != 0) return fail(ukooaStatementFailure(updateLine));
            // The line was looked up when the files were read; it may have been deleted since. Its
            // coordinates are never written without it: nothing is, and the list shows the file anew.
            if (m_db.Changes() == 0)
                return refuse(db::DeletedSinceReadMessage(
                    m_db, m_lookedUpAt, QStringLiteral("Line %1 (%2)").arg(cell(r, ColLine)).arg(rowid)));
            // All old coordinates go before the new ones are inserted; otherwise a line that
            // shrinks from 120 to 100 rows would keep old ones.
            deleteCoords.bind(1, rowid);
            if (deleteCoords.exec() != 0) return fail(ukooaStatementFailure(deleteCoords));
        } else {
            // A line of that name stored since the reading is not stored twice.
            bindLineLookup(lookAgain, cell(r, ColLine));
            // The write lock is already held, so no other connection can add the line between this
            // check and the insert. Blocks were joined by name, so a match is not a line inserted
            // earlier in this loop for another block.
            const int found = lookAgain.step();
            // The rowid has to be read before the reset, which ends access to the row.
            const std::int64_t stored = found == db::SQLITE_ROW ? lookAgain.columnInt64(0) : 0;
            lookAgain.reset();
            if (found != db::SQLITE_ROW && found != db::SQLITE_DONE)
                return fail(ukooaStatementFailure(lookAgain));
            if (found == db::SQLITE_ROW)
                return refuse(
                    db::SaidSince(m_db, m_lookedUpAt,
                                  QStringLiteral("Line %1 (%2) was stored by another user since the "
                                                 "files were read; the list is refreshed"),
                                  QStringLiteral("Line %1 (%2) was stored since the files were read; "
                                                 "the list is refreshed"))
                        .arg(cell(r, ColLine))
                        .arg(stored));
            // Chosen anew for each line, after the earlier lines of this write have been inserted.
            const platform::Result<std::int64_t> chosen = newLineRowid(m_db);
            if (!chosen) return fail(chosen.message());
            rowid = *chosen;
            insertLine.bindAll({cell(r, ColLine), cell(r, ColDbCdps), projectId, m_countryId, m_projectionId,
                                m_clientId, rowid});
            if (insertLine.exec() != 0) return fail(ukooaStatementFailure(insertLine));
        }
        // The list is sorted by name, so the block is reached through row.block and not through
        // the list position.
        const UkooaLineBlock& block = m_blocks[std::size_t(row.block)];
        const UkooaCdpRecord* first = m_fileRows.data() + m_blockStart[std::size_t(row.block)];
        // Inserted in block order, the order in which decide() later compares stored rows with
        // file rows.
        for (int i = 0; i < block.rows; ++i) {
            insertCoord.bind(1, rowid)
                .bind(2, first[i].cdp)
                .bind(3, first[i].easting)
                .bind(4, first[i].northing);
            if (insertCoord.exec() != 0) return fail(ukooaStatementFailure(insertCoord));
        }
        // The stored rows are exactly the block's, in this order, so their statistics are the block's.
        const platform::Status statistics =
            writeCdpStatistics(m_db, rowid, CdpStatistics::compute(first, std::size_t(block.rows)));
        if (!statistics) return fail(statistics.message());
        // Whether the line was inserted is noted now, because target is overwritten after the
        // commit.
        written.push_back(Written{r, rowid, row.target == 0});
    }
    if (transaction.commit() != 0) return fail(QStringLiteral("COMMIT\n%1").arg(transaction.errorText()));

    // What is stored now equals the file: the rows can be neither checked nor written again.
    for (const Written& w : written) {
        Row& row = m_rows[std::size_t(w.row)];
        // The new rowid becomes the target, so the list row now points to a stored line.
        row.target = w.rowid;
        row.checked = false;
        // From here on dbRowsOfBlock() answers with the file rows of this block.
        m_dbIsFile[std::size_t(row.block)] = 1;
        m_table.setCell(w.row, ColLineId, QString::number(w.rowid));
        // Only an inserted line needs its count set; a replaced one keeps the number of matches
        // found by the lookup.
        if (w.inserted) {
            m_table.setCell(w.row, ColLines, QStringLiteral("1"));
            m_lineInserted = 1;
        }
        m_table.setCell(w.row, ColDbCdps, QString::number(m_blocks[std::size_t(row.block)].rows));
        m_table.setCell(w.row, ColSame, kYes);
        m_table.setCell(w.row, ColStatus, kCompleted);
        // Called after checked was cleared, so the row now shows that nothing is left to do.
        setActivity(std::size_t(w.row));
    }
    progress.finish();
    result.lines = int(written.size());
    return result;
}

// Gives the project's stored lines whose names are not in the list, in rowid order. Names must
// match exactly, and a name stored twice in the project is returned twice.
platform::Result<QStringList> UkooaImport::projectLinesWithoutCoordinates() const {
    Statement query(m_db, QStringLiteral("SELECT line FROM lines WHERE project_id=? ORDER BY rowid"));
    if (query.ok()) query.bind(1, m_projectId);
    std::set<QString> inFiles;
    for (int r = 0; r < rowCount(); ++r)
        inFiles.insert(cell(r, ColLine));
    QStringList missing;
    // As in lookUp(), 1 stands for a failed preparation or binding and leads to the failure below.
    int rc = query.ok() ? query.step() : 1;
    for (; rc == db::SQLITE_ROW; rc = query.step()) {
        const QString line = query.columnText(0);
        if (!inFiles.count(line)) missing.append(line);
    }
    // An error partway through discards the names collected so far, so a partial list is not taken
    // for the full one.
    if (rc != db::SQLITE_DONE) return platform::Result<QStringList>::failure(ukooaStatementFailure(query));
    return missing;
}

QString UkooaImport::missingLinesText(const QStringList& names) {
    QString text =
        QStringLiteral("The following lines in project have no coordinates in the selected UKOOA file: \n\n");
    // Numbers are padded to three characters so that the names line up, as in "  1. L1" and " 12.
    // L7". The name is put in last, so a percent sign in it is not taken for a marker.
    int n = 0;
    for (const QString& name : names)
        text += QStringLiteral("%1. %2\n").arg(++n, 3).arg(name);
    return text;
}

} // namespace lines
