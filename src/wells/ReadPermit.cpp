/*
 * Runs the dialog that loads permits from text files, shows how each compares with the database
 * and writes the ticked ones. ReadFiles parses the files and CompareAndList fills the list; a new
 * country or projection sends the same entries through CompareAndList again. m_entries, m_compared
 * and m_unticked run in parallel, and a list row finds its place in them through its hidden index
 * cell, since sorting moves the rows. While the program changes cells, m_updating keeps those
 * changes from being taken for the person's ticks. OnInsert writes each permit in its own
 * transaction and updates its row.
 */
#include "wells/ReadPermit.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"
#include "db/ListedRow.h"
#include "platform/FileRows.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"
#include "wells/CountryProjection.h"
#include "wells/UpholesListing.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using platform::ui;

namespace {

// These texts are both displayed and compared: the cells of the list hold the state that
// plannedActivity, updateInsert and OnPermitItemChanged read back. Writing other words into those
// cells would break the comparisons.
const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");
const QString kNothing = QStringLiteral("nothing");

// The activity a checked row plans: nothing for a stored identical permit.
QString plannedActivity(const QString& inDb, const QString& same) {
    // A permit not in the database is inserted whatever same says; a stored one is either left
    // alone or has its coordinates replaced.
    if (inDb != kYes) return QStringLiteral("insert permit");
    return same == kYes ? kNothing : QStringLiteral("replace coordinates");
}

} // namespace

CReadPermit::CReadPermit(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Insertt permit and coordinates into database"));
    m_picker = new CCountryProjection(app, this, IDC_COUNTRY_LABEL, IDC_COUNTRY, IDC_PROJECTION);
    m_picker->m_fill = [this](QComboBox& combo, const QString& countryId) {
        return wells::FillCountryProjections(m_app, combo, countryId, m_picker->m_country);
    };
    // CompareAgain reads the ids kept here, so they must hold the new choice when its signal
    // arrives. Qt calls slots in the order they were connected, which is a reason to keep this
    // call ahead of the connections below.
    m_picker->keepChoices(this, {&m_country, &m_countryId, &m_projection, &m_projectionId});
    // The list compares the file's permits under the country and projection system that Insert writes:
    // another choice compares them again.
    connect(m_picker, &CCountryProjection::countryChosen, this, &CReadPermit::CompareAgain);
    connect(m_picker, &CCountryProjection::projectionChosen, this, &CReadPermit::CompareAgain);
    m_filesLabel = new CColorStatic(QStringLiteral("Select text file containing permits:"), this);
    m_filesLabel->setObjectName(QString::number(IDC_FILES_LABEL));
    m_filesLabel->SetClickable(app.m_colorclick);
    connect(m_filesLabel, &CColorStatic::clicked, this, &CReadPermit::OnSelectFiles);
    m_path = new CColorStatic(this);
    m_path->setObjectName(QString::number(IDC_PATH));

    auto coordList = [this](int id, const QString& heading) {
        auto* list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
        list->setObjectName(QString::number(id));
        list->setToolTip(heading);
        return list;
    };
    m_list = coordList(IDC_LIST, QString());
    m_fileCoords = coordList(IDC_FILE_COORDS, QStringLiteral("coordinates in txt file"));
    m_dbCoords = coordList(IDC_DB_COORDS, QStringLiteral("coordinates in db"));
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] {
        const std::vector<int> selected = m_list->GetSelectedRows();
        if (!selected.empty()) ShowCoordinates(selected.front());
    });
    // Reacts to ticks only. An empty role list means in Qt that anything may have changed, so it
    // is handled as a possible tick, and a change may cover a range of rows.
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (m_updating || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))) return;
                for (int row = from.row(); row <= to.row(); ++row)
                    OnPermitItemChanged(row);
            });

    auto* grid = new QGridLayout;
    grid->addWidget(m_picker->countryLabel(), 0, 0);
    grid->addWidget(m_picker->countryName(), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("projection:"), this), 1, 0);
    grid->addWidget(m_picker->combo(), 1, 1);
    grid->addWidget(m_filesLabel, 2, 0);
    grid->addWidget(m_path, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    const struct {
        int id;
        const char* text;
    } help[] = {
        {IDC_HELP1,
         "The rows may contain 3 or 2 columns separated by spaces or tabs: permit easting northing or "
         "easting northing."},
        {IDC_HELP2, "A row beginning with * is a comment line."},
        {IDC_HELP3,
         "A permit is considered same as in the database, if the name,country and projection is the same."},
        {IDC_HELP4,
         "The permit is not closed, the progam will repeat the first pair of coordinates at the and to "
         "close the poligon."},
    };
    for (const auto& h : help) {
        auto* label = new QLabel(QString::fromLatin1(h.text), this);
        label->setObjectName(QString::number(h.id));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_list, 3);
    lists->addWidget(m_fileCoords, 1);
    lists->addWidget(m_dbCoords, 1);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_insert = new QPushButton(QStringLiteral("Insert"), this);
    m_insert->setObjectName(QStringLiteral("1"));
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("2"));
    buttons->addWidget(m_insert);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(m_insert, &QPushButton::clicked, this, &CReadPermit::OnInsert);
    connect(exit, &QPushButton::clicked, this, &CReadPermit::reject);
    resize(820, 560);
}

CReadPermit::~CReadPermit() = default;

// Runs once, before the first show, because the columns must exist before any permit is listed.
void CReadPermit::OnInitDialog() {
    m_initialised = true;
    m_list->EnableCheckBoxes();
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    // The position in this table becomes the column number, so the order must agree with the RC_
    // constants. The hidden columns carry data: index leads from a row to its entry, and permit_id
    // is what OnInsert passes to WritePermit.
    const struct {
        const char* heading;
        int format;
        int width;
        unsigned flags;
    } columns[] = {
        {"permit", LVCFMT_LEFT, 100, LCX_COL_TEXT},      {"permit in db", LVCFMT_RIGHT, 80, LCX_COL_TEXT},
        {"same", LVCFMT_RIGHT, 40, LCX_COL_TEXT},        {"planed activity", LVCFMT_LEFT, 180, LCX_COL_TEXT},
        {"status", LVCFMT_LEFT, 70, LCX_COL_TEXT},       {"index", LVCFMT_RIGHT, 50, LCX_COL_HIDDEN},
        {"points", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},   {"points_db", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
        {"permit_id", LVCFMT_RIGHT, 50, LCX_COL_HIDDEN},
    };
    for (int c = 0; c < int(std::size(columns)); ++c)
        m_list->AddColumn(c, QString::fromLatin1(columns[c].heading), columns[c].format, columns[c].width, -1,
                          columns[c].flags);
    for (CListCtrlEx* coords : {m_fileCoords, m_dbCoords}) {
        coords->AddColumn(0, QStringLiteral("easting"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
        coords->AddColumn(1, QStringLiteral("northing"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
        coords->AddColumn(2, QStringLiteral("index"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    }
    // Nothing can be inserted until updateInsert finds a row with a planned activity.
    m_insert->setEnabled(false);
}

void CReadPermit::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; the flag keeps the columns from being added again.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CReadPermit::OnSelectFiles() {
    // Both are needed first, because the permits are compared and written under this country and
    // projection system.
    if (m_country.isEmpty() || m_projection.isEmpty()) {
        ui().messageBox(QStringLiteral("First the country and projection must be seletced!"));
        return;
    }
    const QStringList paths = ui().openFileNames(
        this, QStringLiteral("Select one or more permit files!"), m_app.m_workingDirectory,
        QStringLiteral("Permit files (*.txt *.TXT);;permit file (*.text *.TEXT);;All Files (*)"));
    // A cancelled file choice leaves the present list as it is.
    if (paths.isEmpty()) return;
    ReadFiles(paths);
}

// Row numbers change with sorting, so a row must be converted here before it is used as an index
// into m_entries or m_compared.
int CReadPermit::entryOf(int row) const {
    return m_list->GetCellText(row, RC_INDEX).toInt();
}

void CReadPermit::ReadFiles(const QStringList& paths) {
    // The entries are collected locally. If a file cannot be opened or read as permits, the
    // function returns and the list on screen stays, including when earlier files were fine.
    std::vector<wells::PermitEntry> entries;
    for (const QString& path : paths) {
        m_path->setText(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ui().messageBox(QStringLiteral("%1\n%2").arg(path, file.errorString()));
            return;
        }
        // Declared inside the loop, so a header found in one file is not announced again for the
        // next.
        QString message;
        QString header;
        // The current permit carries over from one file to the next.
        if (!wells::ReadPermitText(platform::decodeText(file.readAll()), m_app.m_coordinateFactor, path,
                                   entries, message, header)) {
            ui().messageBox(message);
            return;
        }
        if (!header.isEmpty()) ui().messageBox(platform::headerSkippedMessage(path, header));
    }
    CompareAndList(std::move(entries));
}

// The entries are taken by value because CompareAgain passes m_entries itself, which is replaced
// further down. Returns false with the members for entries, comparisons and ticks unchanged when a
// comparison fails.
bool CReadPermit::CompareAndList(std::vector<wells::PermitEntry> entries, std::vector<bool> unticked) {
    std::vector<wells::PermitComparison> compared(entries.size());
    // The mark is taken before the first comparison, so that a write by another program during the
    // loop also counts as later.
    m_comparedAt = db::MarkListing(*m_app.m_mainDb);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QString error;
        if (!wells::ComparePermit(*m_app.m_mainDb, m_countryId, m_projectionId, entries[i], compared[i],
                                  error)) {
            ui().messageBox(error);
            return false;
        }
    }
    m_entries = std::move(entries);
    m_compared = std::move(compared);
    m_unticked = std::move(unticked);
    // After a fresh read no row counts as unticked; after CompareAgain the earlier ticks are kept.
    m_unticked.resize(m_entries.size(), false);
    // The ids remembered here belong to the previous comparison and may be of another country or
    // projection system.
    m_written.clear();
    // Without the flag, the unticked box of an identical permit would be recorded as the person's
    // own choice and would carry over to the next comparison.
    m_updating = true;
    m_list->DeleteAllItems();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const wells::PermitEntry& entry = m_entries[i];
        const wells::PermitComparison& c = m_compared[i];
        const QString inDb = c.inDb() ? kYes : kNo;
        const QString same = c.same(entry) ? kYes : kNo;
        // A row the person unticked plans nothing, whatever it would do now.
        const QString activity = m_unticked[i] ? kNothing : plannedActivity(inDb, same);
        const int item = m_list->InsertItem(int(i), entry.name);
        m_list->SetItemText(item, RC_IN_DB, inDb);
        m_list->SetItemText(item, RC_SAME, same);
        m_list->SetItemText(item, RC_ACTIVITY, activity);
        m_list->SetItemText(item, RC_INDEX, QString::number(entry.index));
        m_list->SetItemText(item, RC_POINTS, QString::number(entry.points.size()));
        m_list->SetItemText(item, RC_POINTS_DB, QString::number(c.storedPoints));
        m_list->SetItemText(item, RC_PERMIT_ID, c.permitId);
        m_list->SetCheck(item, activity != kNothing);
    }
    // From here on the row order can differ from the entry order: the row shown first may be any
    // entry, which is why ShowCoordinates looks up its index.
    m_list->SetSortColumns({RC_PERMIT + 1});
    m_updating = false;
    if (m_list->GetItemCount() > 0) {
        m_list->SetItemSelected(0, true);
        ShowCoordinates(0);
    }
    updateInsert();
    return true;
}

// The choice may be incomplete, for instance without a projection; CompareAndList is then not
// called and the list is emptied. The files have to be selected again after that.
void CReadPermit::CompareAgain() {
    if (m_entries.empty()) return;
    // Rows compared under the earlier choice would write into that choice's permits: none stays.
    if (m_countryId.isEmpty() || m_projectionId.isEmpty() || !CompareAndList(m_entries, m_unticked))
        clearList();
}

void CReadPermit::clearList() {
    m_entries.clear();
    m_compared.clear();
    m_unticked.clear();
    m_written.clear();
    m_updating = true;
    m_list->DeleteAllItems();
    m_updating = false;
    m_fileCoords->DeleteAllItems();
    m_dbCoords->DeleteAllItems();
    updateInsert();
}

// Shows the outline from the file beside the stored one and selects the stored points that differ.
void CReadPermit::ShowCoordinates(int row) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    // A negative index would turn into a very large unsigned number, so the one upper check below
    // rejects it as well.
    const std::size_t index = std::size_t(entryOf(row));
    if (index >= m_entries.size()) return;
    const int factor = m_app.m_coordinateFactor;
    auto fill = [factor, index](CListCtrlEx& list, const std::vector<wells::StoredPoint>& points) {
        list.DeleteAllItems();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int item =
                list.InsertItem(int(i), wells::HundredthsCell(QString::number(points[i].easting), factor));
            list.SetItemText(item, 1, wells::HundredthsCell(QString::number(points[i].northing), factor));
            list.SetItemText(item, 2, QString::number(index));
        }
    };
    fill(*m_fileCoords, m_entries[index].points);
    fill(*m_dbCoords, m_compared[index].stored);
    // The stored points that differ from the file's are selected.
    m_dbCoords->clearSelection();
    // Points are compared by position and as displayed text. With four points in the file and five
    // stored, the fifth stored row is always marked; a point added at the front of the file shifts
    // all later pairs and can mark the whole list.
    int first = -1;
    for (int r = 0; r < m_dbCoords->GetItemCount(); ++r) {
        const bool differs = r >= m_fileCoords->GetItemCount() ||
                             m_dbCoords->GetCellText(r, 0) != m_fileCoords->GetCellText(r, 0) ||
                             m_dbCoords->GetCellText(r, 1) != m_fileCoords->GetCellText(r, 1);
        if (!differs) continue;
        m_dbCoords->SetItemSelected(r, true);
        if (first < 0) first = r;
    }
    // With no difference, first stays -1 and the focus remains where it was.
    if (first >= 0) {
        m_dbCoords->setFocus(Qt::OtherFocusReason);
        m_dbCoords->EnsureVisible(first);
    }
}

void CReadPermit::OnPermitItemChanged(int row) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    // The person's tick outlives a comparison under another country or projection system.
    const std::size_t index = std::size_t(entryOf(row));
    // Recorded before the tick may be taken back below. If the person ticks an identical permit,
    // the box is cleared again but the wish is kept, so the row can be ticked under another
    // projection system where the permit differs.
    if (index < m_unticked.size()) m_unticked[index] = !m_list->GetCheck(row);
    m_updating = true;
    // The activity is worked out again from the cells, so a row that was written and now reads YES
    // in both cannot be planned a second time.
    if (m_list->GetCheck(row)) {
        const QString activity =
            plannedActivity(m_list->GetCellText(row, RC_IN_DB), m_list->GetCellText(row, RC_SAME));
        m_list->SetItemText(row, RC_ACTIVITY, activity);
        // A stored identical permit has nothing to do.
        if (activity == kNothing) m_list->SetCheck(row, false);
    } else {
        m_list->SetItemText(row, RC_ACTIVITY, kNothing);
    }
    m_updating = false;
    updateInsert();
}

// Looks at the activity cells and not at the ticks, so they must be up to date before this is
// called.
void CReadPermit::updateInsert() {
    bool any = false;
    for (int r = 0; r < m_list->GetItemCount() && !any; ++r)
        any = m_list->GetCellText(r, RC_ACTIVITY) != kNothing;
    m_insert->setEnabled(any);
}

// Writes the ticked rows one by one. A failed write stops the loop but keeps the permits already
// written, while a permit changed in the meantime is skipped and the loop goes on.
void CReadPermit::OnInsert() {
    int inserted = 0;
    int replaced = 0;
    // The permits another program stored, changed or deleted since the files were read, not written.
    QStringList skipped;
    // The permits the files name again further on: the later outline replaced the one written before.
    QStringList repeated;
    // What was written, in the country and projection system it was written under, and what was not.
    const auto summary = [&] {
        QStringList done;
        if (inserted > 0) done.append(QStringLiteral("%1 permits are inserted").arg(inserted));
        if (replaced > 0)
            done.append(QStringLiteral("the coordinates of %1 permits are replaced").arg(replaced));
        QString text;
        if (!done.isEmpty()) {
            text = done.join(QStringLiteral(", "));
            // Matters when only replacements were made: "the coordinates of 2 permits are
            // replaced" then starts with a capital, while a text starting with a digit is
            // unchanged.
            text[0] = text[0].toUpper();
            // All three values are filled in by one call, so a percent sign followed by a digit in
            // a name is not taken for a place marker.
            text = QStringLiteral("%1 (%2, %3)").arg(text, m_country, m_projection);
        }
        for (const QString& name : repeated) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            text += QStringLiteral("Permit %1 is named again further on in the files read: its later "
                                   "coordinates replaced the earlier ones.")
                        .arg(name);
        }
        if (!skipped.isEmpty()) {
            if (!text.isEmpty()) text += QStringLiteral("\n\n");
            text += QStringLiteral("%1 permits are not written:\n%2")
                        .arg(skipped.size())
                        .arg(skipped.join(QLatin1Char('\n')));
        }
        return text;
    };
    // In list order, the rows of one name together in the order the files give them, so that of a name given
    // twice the later outline is the one kept.
    std::vector<int> rows;
    QHash<QString, int> firstRow;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (!m_list->GetCheck(row) || std::size_t(entryOf(row)) >= m_entries.size()) continue;
        rows.push_back(row);
        const QString& name = m_entries[std::size_t(entryOf(row))].name;
        if (!firstRow.contains(name)) firstRow.insert(name, row);
    }
    // Sorts by the first ticked row of the name, then by file order. If A is entry 2 in row 0 and
    // entry 0 in row 1, and B is entry 1 in row 2, the keys are (0,2), (0,0) and (2,1), and the
    // rows are written in the order 1, 0, 2.
    const auto key = [&](int row) {
        return std::pair{firstRow.value(m_entries[std::size_t(entryOf(row))].name), entryOf(row)};
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a) < key(b); });
    for (const int row : rows) {
        const std::size_t index = std::size_t(entryOf(row));
        const wells::PermitEntry& entry = m_entries[index];
        // A name this window already wrote is that permit: the outline given again replaces it.
        const auto written = m_written.constFind(entry.name);
        const bool repeat = written != m_written.cend();
        // A repeated name was compared before its first outline was written, so its own cell may
        // still have no id. WritePermit would then find the name stored and refuse it; the
        // remembered id makes it a replacement.
        const QString permitId = repeat ? written.value() : m_list->GetCellText(row, RC_PERMIT_ID);
        const wells::WellWriteResult result = wells::WritePermit(
            *m_app.m_mainDb, permitId, entry.name, m_countryId, m_projectionId, entry.points, m_comparedAt);
        if (result.changedMeanwhile) {
            // Skipped and said; the row is left as listed, unticked, until the files are read again.
            skipped.append(result.error);
            m_updating = true;
            m_list->SetItemText(row, RC_STATUS, QStringLiteral("not written"));
            m_list->SetItemText(row, RC_ACTIVITY, kNothing);
            m_list->SetCheck(row, false);
            m_updating = false;
            continue;
        }
        if (!result.ok) {
            // The permits written before stay, and are said.
            ui().messageBox(inserted + replaced > 0 || !skipped.isEmpty() || !repeated.isEmpty()
                                ? result.error + QLatin1Char('\n') + summary()
                                : result.error);
            updateInsert();
            return;
        }
        // A stored permit had its coordinates replaced; a new one was inserted; a repeat is the permit
        // counted already.
        const bool replacing = !permitId.isEmpty();
        // A repeated name adds to neither count, so the totals give permits and not rows; its name
        // is listed once, however often it returns.
        if (repeat) {
            if (!repeated.contains(entry.name)) repeated.append(entry.name);
        } else {
            ++(replacing ? replaced : inserted);
        }
        // Kept until the files are read or compared again, so a repeated row ticked at a later
        // press also finds its permit.
        m_written.insert(entry.name, QString::number(result.rowid));
        // The row now shows the stored permit, so a second press writes it no more.
        m_updating = true;
        m_list->SetItemText(row, RC_STATUS,
                            replacing ? QStringLiteral("replaced") : QStringLiteral("inserted"));
        m_list->SetItemText(row, RC_PERMIT_ID, QString::number(result.rowid));
        m_list->SetItemText(row, RC_IN_DB, kYes);
        m_list->SetItemText(row, RC_SAME, kYes);
        m_list->SetItemText(row, RC_ACTIVITY, kNothing);
        m_list->SetItemText(row, RC_POINTS_DB, QString::number(entry.points.size()));
        m_list->SetCheck(row, false);
        // Keeps the comparison in step with the database, so that ShowCoordinates finds no
        // differences for this permit. The count is without the closing point, as ComparePermit
        // would give it.
        m_compared[index].permitId = QString::number(result.rowid);
        m_compared[index].storedPoints = int(entry.points.size());
        m_compared[index].stored = entry.points;
        m_updating = false;
    }
    updateInsert();
    // Says nothing when no ticked row was found.
    if (inserted + replaced > 0 || !skipped.isEmpty() || !repeated.isEmpty()) ui().messageBox(summary());
}

// Exit, the Escape key and closing the window all come through here, and the dialog ends with
// IDCANCEL as its result. Permits already inserted stay stored, since each was committed on its
// own.
void CReadPermit::reject() {
    done(platform::IDCANCEL);
}

#include "moc_ReadPermit.cpp"
