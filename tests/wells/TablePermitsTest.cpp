/*
 * Checks the permit windows and the code under them, from reading a text file to the rows stored
 * in permits and permits_coords. A plain table covers the text reader on its own; the fixture then
 * seeds five permits, and its tests drive the list window, the editor and the reader dialog and
 * look at the result with SQL. The database holds coordinates in hundredths, so 1000 in a file is
 * 100000 in a row. Dialogs and messages are answered through m_ui, where the answer has to be
 * queued before the call that opens them.
 */
#include "wells/TablePermits.h"
#include "wells/EditPermit.h"
#include "wells/PermitWrite.h"
#include "wells/PermitsListing.h"
#include "wells/ReadPermit.h"
#include "wells/Registration.h"

#include "WellsTestSupport.h"
#include "app/EditorRequests.h"
#include "controls/SelectOne.h"
#include "support/RecordingView.h"
#include "wells/CountryProjection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>

using namespace wellstest;

namespace {

// Writes the stored whole numbers, not the file's: 650000 240000 reads 65000000,24000000 here.
QString points(const wells::PermitEntry& entry) {
    QStringList out;
    for (const wells::StoredPoint& p : entry.points)
        out.append(QStringLiteral("%1,%2").arg(p.easting).arg(p.northing));
    return out.join(QLatin1Char(';'));
}

// The text reader alone, without a database. A line of three columns names its permit, a line of
// two continues the permit named last, and a name repeated on the next line continues it too
// instead of opening a second permit.
TEST(PermitRead, FileContentsAsATable) {
    // 650000.127 becomes 65000013, as 0.127 is 12.7 hundredths and is rounded. Lines that are
    // blank or whose first character after spaces is an asterisk are skipped without ending the
    // permit: in the third case 3 4 still belongs to P1.
    const struct {
        const char* text;
        bool ok;
        // Empty for each refused text: P1 1 2 alone would be valid, but after a bad second line
        // the reader gives out no entries at all.
        const char* summary; // name:points|...
    } cases[] = {
        {"P1 650000 240000\n650100 240000\n650100 240100\n", true,
         "P1:65000000,24000000;65010000,24000000;65010000,24010000"},
        {"P1 650000 240000\r\nP1 650100 240000\r\nP1\t650100\t240100\r\n", true,
         "P1:65000000,24000000;65010000,24000000;65010000,24010000"},
        {"P1 1 2\n   * a comment\n   \n\n3 4\n", true, "P1:100,200;300,400"},
        // A name where a coordinate belongs is no number: the file is refused.
        {"P1 1 2\nP1 650000\n", false, ""},
        {"P1 650000.127 1\nP2 5 6\n", true, "P1:65000013,100|P2:500,600"},
        {"P1 1 2\nP1 1 2 3\n", false, ""},
        {"1 2\nP1 1 2\n", false, ""},
    };
    for (const auto& c : cases) {
        std::vector<wells::PermitEntry> entries;
        QString message, header;
        EXPECT_EQ(wells::ReadPermitText(QString::fromUtf8(c.text), 100, QString(), entries, message, header),
                  c.ok)
            << c.text;
        QStringList summary;
        for (const wells::PermitEntry& e : entries)
            summary.append(e.name + QLatin1Char(':') + points(e));
        EXPECT_EQ(summary.join(QLatin1Char('|')), QString::fromLatin1(c.summary)) << c.text;
    }
    std::vector<wells::PermitEntry> entries;
    QString message, header;
    // The tab of this text comes back as a blank in the quoted line; the number in brackets is how
    // many columns were found.
    wells::ReadPermitText(QStringLiteral("P1 1 2\nP1\t1 2 3\n"), 100, QString(), entries, message, header);
    EXPECT_EQ(message, QStringLiteral("Wrong line:\nP1 1 2 3\nline should contain 3 or 2 columns!(4)"));
    entries.clear();
    wells::ReadPermitText(QStringLiteral("1 2\n"), 100, QString(), entries, message, header);
    EXPECT_EQ(message, QStringLiteral("Coordinates before the first permit name:\n1 2"));
}

class PermitsTest : public WellsAppTest {
protected:
    // Coordinates are in hundredths, so a side of 100000 is 1000 m and the square 1 km². The
    // points of permits 1 and 2 are stored alternately: an area has to be gathered by permit_id
    // and cannot count on neighbouring rows. There are 11 points in all: 5, 4, 1 and 1.
    void seed() override {
        // 1: a closed 1 km square, 2: the same square open, 3: no points, 4: one point, 5: Austria in EOV.
        exec(QStringLiteral("INSERT INTO permits (xid,permit,country_id,projection_id) VALUES "
                            "(1,'Closed',1,1),(2,'Open',1,1),(3,'Empty',1,2),(4,'Dot',2,3),(5,'Stray',2,1)"));
        exec(QStringLiteral("INSERT INTO permits_coords (permit_id,easting,northing) VALUES "
                            "(1,100000,100000),(2,100000,100000),(1,100000,0),(2,100000,0),(1,0,0),(2,0,0),"
                            "(1,0,100000),(2,0,100000),(1,100000,100000),(4,5,5),(5,1,1)"));
    }

    std::unique_ptr<CTablePermits> openWindow() {
        auto window = std::make_unique<CTablePermits>(app());
        window->OnInitDialog();
        return window;
    }
    static int rowOf(const CTablePermits& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, wells::PC_ROWID) == rowid) return r;
        return -1;
    }
    static void selectOnly(CTablePermits& w, std::initializer_list<const char*> rowids) {
        w.list()->clearSelection();
        for (const char* id : rowids)
            w.list()->SetItemSelected(rowOf(w, QString::fromLatin1(id)), true);
    }
    // Queues the answer to the next CSelectOne, so it has to come before the call that opens it.
    // The handler runs after pick has returned, hence the copying capture; the strings themselves
    // must live on, as literals do.
    void pick(const char* table, const char* rowid, const char* value) {
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            dlg.m_rowid = QString::fromLatin1(rowid);
            dlg.m_value = QString::fromLatin1(value);
            return platform::IDOK;
        });
    }
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A reader with Hungary and EOV chosen.
    std::unique_ptr<CReadPermit> openReader() {
        auto dlg = std::make_unique<CReadPermit>(app());
        dlg->OnInitDialog();
        clickCountry(dlg->countryProjection().countryLabel(), "1", "Hungary");
        EXPECT_EQ(dlg->countryProjection().m_projection, QStringLiteral("EOV"));
        return dlg;
    }
    static QStringList rowNamed(const CReadPermit& dlg, const char* name) {
        for (int r = 0; r < dlg.list()->GetItemCount(); ++r)
            if (dlg.list()->GetCellText(r, CReadPermit::RC_PERMIT) == QLatin1String(name)) return row(dlg, r);
        return {};
    }
    // Clicks the check box of the row of that name as the person does.
    static void clickCheckBox(CListCtrlEx& list, const char* name) {
        int r = 0;
        while (r < list.GetItemCount() && list.GetCellText(r, CReadPermit::RC_PERMIT) != QLatin1String(name))
            ++r;
        ASSERT_LT(r, list.GetItemCount()) << name;
        const QModelIndex index = list.model()->index(r, 0);
        // visualRect is empty for a row scrolled out of view, so the row is brought in first.
        list.scrollTo(index);
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualRect(index);
        // The style places the box from the option alone; without the check indicator feature it
        // would have no box to place, and the text takes part in the layout of the item.
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list.GetCellText(r, 0);
        const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
        // An item view gets its mouse events on the viewport, and visualRect is in the viewport's
        // coordinates too.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    }
    // The cells in column order, then the tick: name, stored under the chosen country and
    // projection, stored with the same points, action, status, place in the files, points read,
    // points stored less one, permit id. Closed has 5 rows stored and shows 4, Dot has 1 and shows
    // 0, and a permit not stored shows -1.
    static QStringList row(const CReadPermit& dlg, int r) {
        QStringList cells;
        for (int c = 0; c <= CReadPermit::RC_PERMIT_ID; ++c)
            cells.append(dlg.list()->GetCellText(r, c));
        cells.append(dlg.list()->GetCheck(r) ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        return cells;
    }
};

TEST_P(PermitsTest, AreasOfClosedOpenEmptyAndSinglePointOutlines) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("5 permits"));
    const struct {
        const char* rowid;
        // Open gives the same area as Closed, so the missing last side is supplied; no points or
        // one point give 0.00 and no failure.
        const char* area;
    } cases[] = {{"1", "1.00"}, {"2", "1.00"}, {"3", "0.00"}, {"4", "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QString::fromLatin1(c.rowid)), wells::PC_SQKM),
                  QString::fromLatin1(c.area))
            << c.rowid;
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), wells::PC_COUNTRY),
              QStringLiteral("Hungary"));
    EXPECT_EQ(w->searchEdit(), nullptr);
}

TEST_P(PermitsTest, AnAreaAtNorthingsInMillionsIsExactToTheFourthDecimal) {
    // 391.056738 km²; in single precision the points lie up to 0.125 m off and the area reads 391.05.
    exec(QStringLiteral("INSERT INTO permits (xid,permit,country_id,projection_id) VALUES (6,'Far',1,1)"));
    exec(QStringLiteral("INSERT INTO permits_coords (permit_id,easting,northing) VALUES "
                        "(6,65000032,200000057),(6,66955232,200000057),(6,66955320,202000127),"
                        "(6,65000067,202000104),(6,65000032,200000057)"));
    std::unordered_map<std::int64_t, double> areas;
    QString error;
    ASSERT_TRUE(wells::PermitAreas(db(), areas, error)) << error.toStdString();
    // The tolerance is half a unit of the fourth decimal. The area is asked for twice because the
    // areas of the list and that of a single permit come from separate functions, which must
    // agree.
    EXPECT_NEAR(areas[6], 391.0567, 0.00005);
    double one = 0.0;
    ASSERT_TRUE(wells::PermitArea(db(), 6, one, error)) << error.toStdString();
    EXPECT_NEAR(one, 391.0567, 0.00005);
    auto w = openWindow();
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("6")), wells::PC_SQKM),
              QStringLiteral("391.06"));
}

TEST_P(PermitsTest, AProjectionFilterReplacesACountryFilter) {
    auto w = openWindow();
    pick("countries", "2", "Austria");
    w->OnFilterByCountry();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("2 permits"));
    pick("projections", "1", "EOV");
    w->OnFilterByProjection();
    QStringList rowids;
    for (int r = 0; r < w->list()->GetItemCount(); ++r)
        rowids.append(w->list()->GetCellText(r, wells::PC_ROWID));
    // Were both filters in force, only permit 5 would remain, the one in Austria and EOV. Three
    // rows from two countries show that the country filter is gone.
    EXPECT_EQ(rowids, QStringList({"1", "2", "5"}));
    EXPECT_EQ(w->filter().text, QStringLiteral("in EOV projection system"));
}

TEST_P(PermitsTest, DeleteOfThreePermitsIsOneTransaction) {
    auto w = openWindow();
    // The trigger refuses permit 4 alone. The counts of 5 and 11 afterwards show that nothing done
    // for permits 1 and 2 was kept, neither rows nor points.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON permits WHEN OLD.xid=4 BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    selectOnly(*w, {"1", "2", "4"});
    m_ui.expectMessage(QStringLiteral("Do you really want to delete 3 permits and their coordinates?"),
                       platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits")), QStringLiteral("5"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits_coords")), QStringLiteral("11"));

    exec(QStringLiteral("DROP TRIGGER refuse"));
    selectOnly(*w, {"1", "2", "4"});
    m_ui.expectMessage(QStringLiteral("Do you really want to delete 3 permits and their coordinates?"),
                       platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(xid) FROM permits")), QStringLiteral("3,5"));
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(permit_id) FROM permits_coords")),
              QStringLiteral("5"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("2 permits"));

    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected permits!"));
    w->OnDelete();
}

TEST_P(PermitsTest, EditKeepsAStoredProjectionOutsideTheCountry) {
    auto w = openWindow();
    w->list()->clearSelection();
    w->OnEdit(); // nothing happens without a selection

    // Permit 5 lies in Austria but is stored in EOV, which is not among Austria's projections.
    // Renaming it must not move it to GK: the row still ends in 2|1.
    selectOnly(*w, {"5"});
    m_ui.onModal<CEditPermit>([](CEditPermit& dlg) {
        EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
        EXPECT_EQ(dlg.coordList()->GetCellText(0, 0), QStringLiteral("0.01"));
        dlg.nameEdit()->setText(QStringLiteral("Renamed"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnEdit();
    EXPECT_EQ(query(QStringLiteral("SELECT permit,country_id,projection_id FROM permits WHERE xid=5")),
              QStringLiteral("Renamed|2|1"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("5")), wells::PC_PERMIT),
              QStringLiteral("Renamed"));

    // Another program moves the permit to HD72 after the list was filled: a rename keeps it there.
    CSqliteDB other{QString::fromLatin1(GetParam())};
    other.m_countsOwnCommits = false; // another program: its commits are never the program's own
    // A second connection to the same database file. The window opened earlier was filled while
    // the permit was in EOV; the editor has to write what the person changed and leave the rest of
    // the row to the other program.
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    support::execOrFail(other, QStringLiteral("UPDATE permits SET projection_id=2 WHERE xid=5"));
    selectOnly(*w, {"5"});
    m_ui.onModal<CEditPermit>([](CEditPermit& dlg) {
        dlg.nameEdit()->setText(QStringLiteral("Renamed again"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnEdit();
    EXPECT_EQ(query(QStringLiteral("SELECT permit,country_id,projection_id FROM permits WHERE xid=5")),
              QStringLiteral("Renamed again|2|2"));

    // A country with one projection system shows it and the combo disabled.
    CEditPermit dlg(app());
    // These fields are what the caller hands over before OnInitDialog. m_projectionId is not among
    // them: the dialog finds 3 from the name GK.
    dlg.m_rowid = QStringLiteral("4");
    dlg.m_country = QStringLiteral("Austria");
    dlg.m_countryId = QStringLiteral("2");
    dlg.m_projection = QStringLiteral("GK");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("GK"));
    EXPECT_FALSE(dlg.projectionCombo()->isEnabled());
    EXPECT_EQ(dlg.m_projectionId, QStringLiteral("3"));
}

TEST_P(PermitsTest, DisplayAllAsksOnlyForThePermitInAnotherProjection) {
    support::RecordingView view;
    app::Windows::setView(&view);
    QStringList asked;
    // Takes the place of the question window: notes the permit's name and answers with choice 2
    // and OK, after which permit 3 is still displayed.
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&](QWidget*, app::ProjectionQuestionFields& fields) {
            asked.append(fields.objectName);
            fields.choice = 2;
            return int(platform::IDOK);
        });
    {
        auto w = openWindow();
        pick("countries", "1", "Hungary");
        w->OnFilterByCountry();
        // Set before OnDisplayAll, which asks about permits whose projection differs from it. Of
        // Hungary's three, 1 and 2 are in EOV and only Empty is in HD72, so one question comes;
        // Empty has no points and is displayed all the same.
        m_app->m_currentProjectionId = QStringLiteral("1");
        w->OnDisplayAll();
        EXPECT_EQ(asked, QStringList({"Empty"}));
        EXPECT_EQ(view.requests().m_permitIdsToDisplay, (std::vector<std::int64_t>{1, 2, 3}));
        EXPECT_EQ(w->result(), platform::IDOK);
    }
    // The view is a local of this test, so the pointer given to Windows has to go before it does;
    // the inner block closes the window while the view is still set.
    app::Windows::setView(nullptr);
}

TEST_P(PermitsTest, ReadingComparesWithTheStoredPermit) {
    // "Closed" is stored in Hungary/EOV with these points and the closing one.
    auto dlg = openReader();
    // The first file leaves out the closing point of Closed, which still counts as identical to
    // the stored outline.
    const QString first = writeFile("a.txt", "Closed 1000 1000\n1000 0\n0 0\n0 1000\nNew 5 5\n6 6\n");
    // The files of one call are read as one text: 7 7 has no name before it in b.txt and goes to
    // New, the permit the first file ended with, which therefore has 3 points.
    const QString second = writeFile("b.txt", "7 7\nOpen 1 1\n2 2\n");
    dlg->ReadFiles({first, second});
    ASSERT_EQ(dlg->list()->GetItemCount(), 3);
    EXPECT_EQ(row(*dlg, 0),
              QStringList({"Closed", "YES", "YES", "nothing", "", "0", "4", "4", "1", "unchecked"}));
    EXPECT_EQ(row(*dlg, 1),
              QStringList({"New", "NO", "NO", "insert permit", "", "1", "3", "-1", "", "checked"}));
    EXPECT_EQ(row(*dlg, 2),
              QStringList({"Open", "YES", "NO", "replace coordinates", "", "2", "2", "3", "2", "checked"}));
    EXPECT_TRUE(dlg->insertButton()->isEnabled());
    EXPECT_EQ(dlg->fileCoords()->GetItemCount(), 4);
    EXPECT_EQ(dlg->fileCoords()->GetCellText(0, 0), QStringLiteral("1000.00"));

    // Checking a stored identical permit unchecks it again.
    dlg->list()->SetCheck(0, true);
    EXPECT_FALSE(dlg->list()->GetCheck(0));
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadPermit::RC_ACTIVITY), QStringLiteral("nothing"));
    dlg->list()->SetCheck(1, false);
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadPermit::RC_ACTIVITY), QStringLiteral("nothing"));
    dlg->list()->SetCheck(2, false);
    EXPECT_FALSE(dlg->insertButton()->isEnabled());
    dlg->list()->SetCheck(1, true);
    EXPECT_EQ(dlg->list()->GetCellText(1, CReadPermit::RC_ACTIVITY), QStringLiteral("insert permit"));
    EXPECT_TRUE(dlg->insertButton()->isEnabled());
}

TEST_P(PermitsTest, AnotherProjectionOrCountryAfterReadingComparesAgainAndInsertWritesThere) {
    // "Closed" is stored in Hungary/EOV, "Dot" in Austria/GK; the file holds other outlines of both.
    auto dlg = openReader();
    const QString file = writeFile("p.txt", "Closed 5 5\n6 5\n6 6\nDot 7 7\n8 8\n9 7\n");
    dlg->ReadFiles({file});
    ASSERT_EQ(dlg->list()->GetItemCount(), 2);
    EXPECT_EQ(row(*dlg, 0),
              QStringList({"Closed", "YES", "NO", "replace coordinates", "", "0", "3", "4", "1", "checked"}));
    // A permit is found by name, country and projection together: Dot is stored in Austria and GK,
    // so under Hungary and EOV it is new.
    EXPECT_EQ(row(*dlg, 1),
              QStringList({"Dot", "NO", "NO", "insert permit", "", "1", "3", "-1", "", "checked"}));
    const QString eov =
        query(QStringLiteral("SELECT * FROM permits_coords WHERE permit_id=1 ORDER BY rowid"));

    // The file is in HD72: Insert makes HD72 permits and leaves the EOV outline alone.
    QComboBox& combo = *dlg->countryProjection().combo();
    // Changing the combo's index is enough to compare the rows anew, without another ReadFiles.
    // Closed turns from a replacement of permit 1 into a new permit.
    combo.setCurrentIndex(combo.findText(QStringLiteral("HD72")));
    EXPECT_EQ(row(*dlg, 0),
              QStringList({"Closed", "NO", "NO", "insert permit", "", "0", "3", "-1", "", "checked"}));
    m_ui.expectMessage(QStringLiteral("2 permits are inserted (Hungary, HD72)"));
    dlg->insertButton()->click();
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM permits_coords WHERE permit_id=1 ORDER BY rowid")), eov);
    EXPECT_EQ(query(QStringLiteral("SELECT permit,country_id,projection_id FROM permits WHERE xid>5 ORDER BY "
                                   "xid")),
              QStringLiteral("Closed|1|2\nDot|1|2"));
    // Three points were read and four stored, the first repeated at the end; permit 6 is Closed,
    // the first of the two new rows.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(easting) FROM permits_coords WHERE permit_id=6")),
              QStringLiteral("500,600,600,500"));
    EXPECT_EQ(dlg->list()->GetCellText(0, CReadPermit::RC_STATUS), QStringLiteral("inserted"));

    // Austria after reading: the list compares under Austria and its GK, where Dot is stored.
    clickCountry(dlg->countryProjection().countryLabel(), "2", "Austria");
    EXPECT_EQ(row(*dlg, 1),
              QStringList({"Dot", "YES", "NO", "replace coordinates", "", "1", "3", "0", "4", "checked"}));
    // Closed is not stored in Austria and could be inserted along with Dot; without its tick the
    // message must speak of Dot alone.
    dlg->list()->SetCheck(0, false);
    m_ui.expectMessage(QStringLiteral("The coordinates of 1 permits are replaced (Austria, GK)"));
    dlg->OnInsert();
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(easting) FROM permits_coords WHERE permit_id=4")),
              QStringLiteral("700,800,900,700"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits")), QStringLiteral("7"));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM permits_coords WHERE permit_id=1 ORDER BY rowid")), eov);

    // A comparison that cannot be made under the new choice leaves no row of the old one to write.
    exec(QStringLiteral("ALTER TABLE permits RENAME TO permits_elsewhere"));
    m_ui.expectMessage(QStringLiteral("no such table: permits"));
    clickCountry(dlg->countryProjection().countryLabel(), "1", "Hungary");
    EXPECT_EQ(dlg->list()->GetItemCount(), 0);
    EXPECT_EQ(dlg->fileCoords()->GetItemCount(), 0);
    EXPECT_FALSE(dlg->insertButton()->isEnabled());
}

TEST_P(PermitsTest, ARowThePersonUntickedStaysUntickedUnderAnotherProjection) {
    // Draft and Keep are new in EOV; Closed is stored there with these very points, so it has nothing to do.
    const QByteArray file =
        "Closed 1000 1000\n1000 0\n0 0\n0 1000\nDraft 1 1\n2 2\n3 1\nKeep 5 5\n6 6\n7 5\n";
    const struct {
        const char* name;
        bool storedInHd72; // Draft and Keep are stored in HD72 with other outlines
        // Used for Keep as well: both permits are stored in HD72 or neither is.
        const char* draft;
        const char* keep;
        // Draft is counted in neither message. In the first case Keep and Closed are new, which
        // makes 2; in the second Closed is inserted and Keep replaced, 1 each.
        const char* said;
    } cases[] = {
        {"nothing stored in HD72", false, "NO", "insert permit", "2 permits are inserted (Hungary, HD72)"},
        {"stored in HD72", true, "YES", "replace coordinates",
         "1 permits are inserted, the coordinates of 1 permits are replaced (Hungary, HD72)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The permits of the case before are removed with their points; the seeded ones have xid 1
        // to 5.
        exec(QStringLiteral("DELETE FROM permits WHERE xid>5; DELETE FROM permits_coords WHERE permit_id>5"));
        if (c.storedInHd72) {
            exec(QStringLiteral("INSERT INTO permits (xid,permit,country_id,projection_id) VALUES "
                                "(6,'Draft',1,2),(7,'Keep',1,2)"));
            exec(QStringLiteral("INSERT INTO permits_coords (permit_id,easting,northing) VALUES "
                                "(6,9,9),(6,8,9),(6,9,9),(7,9,9),(7,8,9),(7,9,9)"));
        }
        const QString draftOutline =
            query(QStringLiteral("SELECT * FROM permits_coords WHERE permit_id IN (SELECT xid FROM permits "
                                 "WHERE permit='Draft') ORDER BY rowid"));
        auto dlg = openReader();
        dlg->show();
        // The names are queued first, so that they are there when the click on the label asks for
        // files.
        m_ui.queueOpenFileNames({writeFile("p.txt", file)});
        QTest::mouseClick(dlg->findChild<CColorStatic*>(QString::number(CReadPermit::IDC_FILES_LABEL)),
                          Qt::LeftButton);
        ASSERT_EQ(dlg->list()->GetItemCount(), 3);
        EXPECT_EQ(rowNamed(*dlg, "Draft"),
                  QStringList({"Draft", "NO", "NO", "insert permit", "", "1", "3", "-1", "", "checked"}));
        clickCheckBox(*dlg->list(), "Draft");
        EXPECT_EQ(rowNamed(*dlg, "Draft"),
                  QStringList({"Draft", "NO", "NO", "nothing", "", "1", "3", "-1", "", "unchecked"}));

        QComboBox& combo = *dlg->countryProjection().combo();
        combo.setCurrentIndex(combo.findText(QStringLiteral("HD72")));
        // The unticked row stays unticked whatever it would now do; the others show their new action.
        EXPECT_EQ(rowNamed(*dlg, "Draft").mid(0, 4), QStringList({"Draft", c.draft, "NO", "nothing"}));
        EXPECT_EQ(rowNamed(*dlg, "Draft").back(), QStringLiteral("unchecked"));
        EXPECT_EQ(rowNamed(*dlg, "Keep").mid(0, 4), QStringList({"Keep", c.draft, "NO", c.keep}));
        EXPECT_EQ(rowNamed(*dlg, "Keep").back(), QStringLiteral("checked"));
        // A row that had nothing to do in EOV is new in HD72 and ticked as any new permit.
        EXPECT_EQ(rowNamed(*dlg, "Closed").mid(0, 4), QStringList({"Closed", "NO", "NO", "insert permit"}));
        EXPECT_EQ(rowNamed(*dlg, "Closed").back(), QStringLiteral("checked"));

        m_ui.expectMessage(QString::fromLatin1(c.said));
        dlg->insertButton()->click();
        EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits WHERE permit='Draft'")),
                  QLatin1String(c.storedInHd72 ? "1" : "0"));
        EXPECT_EQ(query(QStringLiteral("SELECT * FROM permits_coords WHERE permit_id IN (SELECT xid FROM "
                                       "permits WHERE permit='Draft') ORDER BY rowid")),
                  draftOutline);
        EXPECT_EQ(query(QStringLiteral("SELECT group_concat(easting) FROM permits_coords WHERE permit_id="
                                       "(SELECT xid FROM permits WHERE permit='Keep' AND projection_id=2)")),
                  QStringLiteral("500,600,700,500"));
        EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits WHERE permit='Closed'")),
                  QStringLiteral("2"));

        // Back in EOV the person's choice still holds.
        combo.setCurrentIndex(combo.findText(QStringLiteral("EOV")));
        // The row shows what holds for EOV again, not stored and without an id; nothing is left
        // over from HD72, and the tick is still off.
        EXPECT_EQ(rowNamed(*dlg, "Draft"),
                  QStringList({"Draft", "NO", "NO", "nothing", "", "1", "3", "-1", "", "unchecked"}));
    }
}

TEST_P(PermitsTest, AWrongLineKeepsTheEarlierList) {
    auto dlg = openReader();
    dlg->ReadFiles({writeFile("a.txt", "P1 650000 240000\n650100 240000\n")});
    ASSERT_EQ(dlg->list()->GetItemCount(), 1);
    m_ui.expectMessage(QStringLiteral("Wrong line:\nP2 1 2 3\nline should contain 3 or 2 columns!(4)"));
    dlg->ReadFiles({writeFile("b.txt", "P2 1 2 3\n")});
    EXPECT_EQ(dlg->list()->GetItemCount(), 1);
    m_ui.expectMessage(QStringLiteral("Coordinates before the first permit name:\n1 2"));
    // The list still holds P1, yet 1 2 is not added to it: a new call starts without a current
    // permit name, unlike the second file of one call.
    dlg->ReadFiles({writeFile("c.txt", "1 2\n")});
    EXPECT_EQ(dlg->list()->GetItemCount(), 1);
}

TEST_P(PermitsTest, InsertWritesClosedRingsOnceAndAFailureKeepsTheOldOutline) {
    auto dlg = openReader();
    // Open's third point is stored with easting 300, which the trigger below refuses after two
    // points of the new outline have gone in.
    dlg->ReadFiles({writeFile("a.txt", "P1 650000 240000\n650100 240000\n650100 240100\n"
                                       "Open 1 1\n2 2\n3 3\n")});
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON permits_coords WHEN NEW.easting=300 BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    m_ui.expectMessage(QStringLiteral("refused"));
    dlg->OnInsert();
    // Rows go in list order: Open (failing at its third point) comes before P1.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits_coords WHERE permit_id=2")),
              QStringLiteral("4"));
    // The insert does not carry on with P1 after Open has failed.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits WHERE permit='P1'")), QStringLiteral("0"));
    // BEGIN is an error inside an open transaction, so this shows that the failed insert has ended
    // its own.
    exec(QStringLiteral("BEGIN; COMMIT;"));

    exec(QStringLiteral("DROP TRIGGER refuse"));
    m_ui.expectMessage(
        QStringLiteral("1 permits are inserted, the coordinates of 1 permits are replaced (Hungary, EOV)"));
    // The same dialog is used again without reading or ticking anything: both rows have kept their
    // ticks through the failure.
    dlg->OnInsert();
    EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM permits_coords WHERE permit_id="
                                   "(SELECT xid FROM permits WHERE permit='P1') ORDER BY rowid")),
              QStringLiteral("65000000|24000000\n65010000|24000000\n65010000|24010000\n65000000|24000000"));
    EXPECT_EQ(query(QStringLiteral("SELECT easting FROM permits_coords WHERE permit_id=2 ORDER BY rowid")),
              QStringLiteral("100\n200\n300\n100"));
    const int open = dlg->list()->GetCellText(0, 0) == QLatin1String("Open") ? 0 : 1;
    // Open has 4 rows stored now, shown as 3, and matches the file, so it has nothing more to do.
    EXPECT_EQ(row(*dlg, open),
              QStringList({"Open", "YES", "YES", "nothing", "replaced", "1", "3", "3", "2", "unchecked"}));
    EXPECT_EQ(dlg->list()->GetCellText(1 - open, CReadPermit::RC_STATUS), QStringLiteral("inserted"));
    EXPECT_FALSE(dlg->insertButton()->isEnabled());

    const QString before = query(QStringLiteral("SELECT count() FROM permits_coords"));
    // With no row ticked a second insert writes nothing and shows no message.
    dlg->OnInsert();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits_coords")), before);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits")), QStringLiteral("6"));
}

TEST_P(PermitsTest, APermitTheFilesNameAgainFurtherOnIsStoredOnceWithItsLaterOutlineAndSaidSo) {
    // P1, P2, then P1 again with a corrected outline; one copy of the program, nobody else writes.
    auto dlg = openReader();
    // P1 comes back after another permit, so it gets a row of its own; a P1 line directly after
    // the first outline would have continued it.
    dlg->ReadFiles({writeFile("a.txt", "P1 1 1\n2 2\n3 1\nP2 5 5\n6 6\n7 5\nP1 10 10\n20 10\n20 20\n")});
    ASSERT_EQ(dlg->list()->GetItemCount(), 3);
    // Two permits are counted although the list has three rows: the later P1 replaces the outline
    // of the first instead of adding a permit.
    m_ui.expectMessage(
        QStringLiteral("2 permits are inserted (Hungary, EOV)\nPermit P1 is named again further "
                       "on in the files read: its later coordinates replaced the earlier ones."));
    dlg->OnInsert();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM permits WHERE permit='P1'")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(easting) FROM permits_coords WHERE permit_id="
                                   "(SELECT xid FROM permits WHERE permit='P1')")),
              QStringLiteral("1000,2000,2000,1000"));
    // The earlier P1 row must be finished too; compared by its own outline it would offer to put
    // the old points back.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(dlg->list()->GetCellText(r, CReadPermit::RC_ACTIVITY), QStringLiteral("nothing")) << r;
    EXPECT_FALSE(dlg->insertButton()->isEnabled());
}

TEST_P(PermitsTest, APermitIsInsertedAndEditedThroughAClickOnTheCountryLabelOrName) {
    const struct {
        const char* permit;
        bool label;
    } cases[] = {{"By-label", true}, {"By-name", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.permit);
        auto countryOf = [&](CCountryProjection& picker) {
            return c.label ? picker.countryLabel() : picker.countryName();
        };
        auto w = openWindow();
        const QString file = writeFile("p.txt", QByteArray(c.permit) + " 650000 240000\n650100 240000\n");
        // This runs inside w->OnInsert below, so the file names and the message are queued here,
        // each just before the click that needs it.
        m_ui.onModal<CReadPermit>([&](CReadPermit& dlg) {
            clickCountry(countryOf(dlg.countryProjection()), "1", "Hungary");
            EXPECT_EQ(dlg.countryProjection().countryName()->text(), QStringLiteral("Hungary"));
            m_ui.queueOpenFileNames({file});
            QTest::mouseClick(dlg.findChild<CColorStatic*>(QString::number(CReadPermit::IDC_FILES_LABEL)),
                              Qt::LeftButton);
            EXPECT_EQ(dlg.list()->GetItemCount(), 1);
            m_ui.expectMessage(QStringLiteral("1 permits are inserted (Hungary, EOV)"));
            dlg.insertButton()->click();
            // The reader is left with Cancel after the insert; the rows are stored by then and
            // stay.
            dlg.findChild<QPushButton*>(QString::number(platform::IDCANCEL))->click();
            return dlg.result();
        });
        w->OnInsert();
        const QString rowid =
            query(QStringLiteral("SELECT xid FROM permits WHERE permit='%1'").arg(QLatin1String(c.permit)));
        ASSERT_FALSE(rowid.isEmpty());
        EXPECT_EQ(query(QStringLiteral("SELECT country_id,projection_id FROM permits WHERE xid=") + rowid),
                  QStringLiteral("1|1"));

        // OnInsert has refilled the list, or the new permit would not be found in it. The
        // converted bytes live until selectOnly returns, so the pointer to them holds.
        selectOnly(*w, {rowid.toLatin1().constData()});
        m_ui.onModal<CEditPermit>([&](CEditPermit& dlg) {
            EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("EOV"));
            clickCountry(countryOf(dlg.countryProjection()), "2", "Austria");
            // The permit was in EOV, but the new country brings its own projection with it, and OK
            // stores both: 1|1 becomes 2|3.
            EXPECT_EQ(dlg.projectionCombo()->currentText(), QStringLiteral("GK"));
            dlg.findChild<QPushButton*>(QString::number(platform::IDOK))->click();
            return dlg.result();
        });
        w->OnEdit();
        EXPECT_EQ(query(QStringLiteral("SELECT country_id,projection_id FROM permits WHERE xid=") + rowid),
                  QStringLiteral("2|3"));
        EXPECT_EQ(w->list()->GetCellText(rowOf(*w, rowid), wells::PC_COUNTRY), QStringLiteral("Austria"));
    }
}

TEST_P(PermitsTest, TheRegisteredWindowKeepsItsFlagAndInsertRefills) {
    wells::registerWells();
    m_ui.onModal<CTablePermits>([this](CTablePermits& w) {
        EXPECT_EQ(m_app->m_permitsOpen, 1);
        // In place of work in the reader a row is inserted directly and Cancel returned, so the
        // title of 6 permits shows that OnInsert fills the list again even after Cancel.
        m_ui.onModal<CReadPermit>([this](CReadPermit&) {
            exec(QStringLiteral("INSERT INTO permits (permit,country_id,projection_id) VALUES ('Read',1,1)"));
            return int(platform::IDCANCEL);
        });
        w.OnInsert();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("6 permits"));
        return int(platform::IDCANCEL);
    });
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Permits, nullptr), platform::IDCANCEL);
    // The flag is 1 while the window runs and must be back at 0 once it has closed.
    EXPECT_EQ(m_app->m_permitsOpen, 0);
}

INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(PermitsTest);

} // namespace
