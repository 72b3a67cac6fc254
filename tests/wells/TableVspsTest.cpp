/*
 * Tests the acquisitions table window, its editor with the list of offset points, and the reader
 * of coordinate text files, by calling the handlers directly and comparing the results with SQL
 * queries and list cells. A test first queues the answers for the dialogs and messages it expects
 * in m_ui, then calls the command that raises them, so the queueing has to come first. Positions
 * are stored as whole hundredths of a metre and shown in metres with one decimal: 65000100 is
 * listed as 650001.0. Several tests open a second connection to the same database file and write
 * between the reading of a list and the command, to check what happens to stale rows. The
 * fixture's tests run once for each SQLite library given as the parameter, while the text reader
 * is tested without a database.
 */
#include "wells/TableVsps.h"
#include "wells/EditVsp.h"
#include "wells/Registration.h"
#include "wells/VspCoords.h"
#include "wells/VspListing.h"

#include "WellsTestSupport.h"
#include "app/EditorRequests.h"
#include "controls/Filter.h"
#include "controls/SelectOne.h"
#include "controls/SelectTxtFile.h"
#include "controls/SelectYear.h"
#include "platform/Profile.h"
#include "support/DbFixture.h"
#include "support/RecordingView.h"
#include "wells/EditCoordinates.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace wellstest;

namespace {

// Fixture with four acquisitions, three wells and three offset points. Its helpers either build a
// dialog without running it modally, or queue the answer to a dialog that the code under test will
// open itself.
class VspTest : public WellsAppTest {
protected:
    // The rows are chosen for their differences: V-1 is complete, V-2 belongs to the second well
    // called Twin, V-3 has no well and zero codes, and V-4 shares W-1 with V-1. Tests count on
    // these ids and on 4 being the highest acquisition id.
    void seed() override {
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'GeoCo'),(2,'Drill')"));
        // Two wells share a name; the second Twin lies in another projection system.
        exec(QStringLiteral("INSERT INTO wells "
                            "(xid,well,country_id,projection_id,easting,northing,e_bottom,n_bottom,comment) "
                            "VALUES (1,'W-1',1,1,65000000,24000000,0,0,'head'),"
                            "(2,'Twin',1,2,65010000,24010000,65010050,0,'deviated'),"
                            "(3,'Twin',1,1,65020000,24020000,0,0,'')"));
        exec(QStringLiteral(
            "INSERT INTO avsp (xid,vsp_name,country_id,contractor_id,well_id,type_id,source_id,year,offset,"
            "lowerdepth,upperdepth,depthinterval,comment) VALUES "
            "(1,'V-1',1,1,1,1,2,1998,100,500,10,5,'c1'),"
            "(2,'V-2',2,2,3,3,1,2000,0,800,20,10,''),"
            "(3,'V-3',1,1,'',0,0,1998,'','','','',NULL),"
            "(4,'V-4',1,2,1,2,3,2001,'','','','',NULL)"));
        // The points take rowids 1 to 3, so tests find a point added later with rowid>3.
        exec(QStringLiteral("INSERT INTO vspcoords (vsp_id,easting,northing) VALUES (1,65000100,24000100),"
                            "(1,65000200,24000200),(2,1,2)"));
    }

    // OnInitDialog is called by hand because the window isn't run modally. The list is filled when
    // this returns, so whatever the opening should see, such as settings or rows, must be in place
    // before the call.
    std::unique_ptr<CTableVsps> openWindow() {
        auto window = std::make_unique<CTableVsps>(app());
        window->OnInitDialog();
        return window;
    }
    // OnInitDialog is left to the caller, so that a test can first set members such as m_typeId or
    // m_eastingTop that the opening turns into what is shown. An empty rowid stands for a new VSP.
    std::unique_ptr<CEditVsp> openEditor(const QString& rowid) {
        auto dlg = std::make_unique<CEditVsp>(app());
        dlg->m_rowid = rowid;
        return dlg;
    }
    // VSP 1 with the offset points 1 and 2 only (point 3 is VSP 2's), its editor open on them.
    std::unique_ptr<CEditVsp> openEditorOnTwoPoints() {
        // The table is emptied and refilled with explicit rowids, so that another connection can
        // be told to change point 1 and each run of a case loop starts from the same points.
        exec(QStringLiteral("DELETE FROM vspcoords"));
        exec(QStringLiteral(
            "INSERT INTO vspcoords (rowid,vsp_id,easting,northing) VALUES (1,1,65000100,24000100),"
            "(2,1,65000200,24000200),(3,2,1,2)"));
        auto dlg = openEditor(QStringLiteral("1"));
        dlg->OnInitDialog();
        return dlg;
    }
    // The QFile goes out of scope on return, which flushes and closes it, so the import that
    // follows reads the complete bytes. The bytes are written unchanged because the file is opened
    // without the Text flag, which keeps the line ends a test spells out.
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The cells come back in row order, so comparing the result checks the order of the list as
    // well as its content.
    static QStringList column(const CListCtrlEx& l, int c) {
        QStringList cells;
        for (int r = 0; r < l.GetItemCount(); ++r)
            cells.append(l.GetCellText(r, c));
        return cells;
    }
    // Row indexes shift when the list is sorted or refreshed, so tests look a row up by its id
    // each time. The result is -1 when the id is not listed, which some tests use as proof that a
    // row has gone.
    static int rowOf(const CTableVsps& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, wells::VC_ROWID) == rowid) return r;
        return -1;
    }
    // The ids must be listed, since the index from rowOf is passed on unchecked. The former
    // selection is cleared first, because a refresh can leave a row selected.
    static void selectOnly(CTableVsps& w, std::initializer_list<const char*> rowids) {
        w.list()->clearSelection();
        for (const char* id : rowids)
            w.list()->SetItemSelected(rowOf(w, QString::fromLatin1(id)), true);
    }
    // Queues the choice for the next CSelectOne, so it comes before the handler that opens that
    // dialog. The table name is checked too, which shows that the handler asked for the right kind
    // of object.
    void pick(const char* table, const char* rowid, const char* value) {
        // The lambda runs after pick has returned, so it copies its captures. The copies are
        // pointers, and stay valid because the callers pass string literals.
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            dlg.m_rowid = QString::fromLatin1(rowid);
            dlg.m_value = QString::fromLatin1(value);
            return platform::IDOK;
        });
    }
    // Queues one answer to the coordinates dialog. The first pair is what the dialog must offer on
    // opening, the second is what is then typed, and both are texts in metres.
    void coordinates(const char* offeredEasting, const char* offeredNorthing, const char* easting,
                     const char* northing, int answer = platform::IDOK) {
        m_ui.onModal<CEditCoordinates>([=](CEditCoordinates& dlg) {
            EXPECT_EQ(dlg.m_easting, QString::fromLatin1(offeredEasting));
            EXPECT_EQ(dlg.m_northing, QString::fromLatin1(offeredNorthing));
            dlg.edit(CEditCoordinates::IDC_EASTING)->setText(QString::fromLatin1(easting));
            dlg.edit(CEditCoordinates::IDC_NORTHING)->setText(QString::fromLatin1(northing));
            // OnOK runs the dialog's own check of the typed texts. On a cancel it is left out, so
            // the texts are typed but must have no effect.
            if (answer == platform::IDOK) dlg.OnOK();
            return answer;
        });
    }
};

// ----- the editor

TEST_P(VspTest, TypeCodesRoundTripAndSourcesSelectByTheirBeginning) {
    // For the codes 0 to 4 the code is also the index of the combo entry, and OK must give back
    // the code that went in.
    for (const char* code : {"0", "1", "2", "3", "4"}) {
        auto dlg = openEditor(QStringLiteral("1"));
        dlg->m_typeId = QString::fromLatin1(code);
        dlg->OnInitDialog();
        EXPECT_EQ(dlg->combo(CEditVsp::IDC_TYPE)->currentIndex(), QString::fromLatin1(code).toInt());
        dlg->OnOK();
        EXPECT_EQ(dlg->m_typeId, QString::fromLatin1(code));
    }
    // Code 7 has no entry, so no entry may be selected. Falling back to entry 0 would show a type
    // the row does not have.
    auto seven = openEditor(QStringLiteral("1"));
    seven->m_typeId = QStringLiteral("7");
    seven->OnInitDialog();
    EXPECT_EQ(seven->combo(CEditVsp::IDC_TYPE)->currentIndex(), -1);

    // The source is found by name and not by number here: "vib" is enough for entry 2, which the
    // table lists as vibrator, an empty name gives entry 0, and a name that fits no entry gives
    // -1.
    const struct {
        const char* name;
        int index;
    } sources[] = {{"vib", 2}, {"AIR", 3}, {"", 0}, {"dynamite", -1}};
    for (const auto& s : sources) {
        auto dlg = openEditor(QStringLiteral("1"));
        dlg->m_sourceName = QString::fromLatin1(s.name);
        dlg->OnInitDialog();
        EXPECT_EQ(dlg->combo(CEditVsp::IDC_SOURCE)->currentIndex(), s.index) << s.name;
    }
}

TEST_P(VspTest, UpdateKeepsACodeTheCombosLackOrNoneUnlessAnEntryIsPicked) {
    // Row 5 holds codes that the combos have no entry for and row 6 holds NULL in both. Either
    // could be lost if an update simply wrote back the index of the combo.
    exec(QStringLiteral(
        "INSERT INTO avsp (xid,vsp_name,country_id,contractor_id,well_id,type_id,source_id,year,"
        "comment) VALUES (5,'V-5',1,1,1,7,9,2003,''),(6,'V-6',1,1,1,NULL,NULL,2004,'')"));
    // The cases run in this order on the same two rows, and each builds on the one before. Row 5
    // goes from 7|9 to 3|9 when type 3 is picked, then to 3|2 when source 2 is picked, and keeps
    // the comment typed in the second case. A null comment or an index of -1 means that the
    // control is left alone.
    const struct {
        const char* rowid;
        const char* comment;
        int type;
        int source;
        const char* stored;
    } cases[] = {
        {"5", nullptr, -1, -1, "7|9|''"},
        {"5", "typed", -1, -1, "7|9|'typed'"},
        {"5", nullptr, 3, -1, "3|9|'typed'"},
        {"5", nullptr, -1, 2, "3|2|'typed'"},
        {"6", nullptr, -1, -1, "NULL|NULL|''"},
        {"6", "typed", -1, -1, "NULL|NULL|'typed'"},
        {"6", nullptr, -1, 1, "NULL|1|'typed'"},
        // The entry shown for a missing code, picked: the person gave it.
        {"6", nullptr, 0, -1, "0|1|'typed'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rowid) + " " + c.stored);
        // A new window for each case reads the rows again, so the editor starts from what the case
        // before has stored.
        auto w = openWindow();
        selectOnly(*w, {c.rowid});
        m_ui.onModal<CEditVsp>([&](CEditVsp& dlg) {
            if (c.comment) dlg.edit(CEditVsp::IDC_COMMENT)->setText(QString::fromLatin1(c.comment));
            for (const auto& [id, index] : {std::pair{int(CEditVsp::IDC_TYPE), c.type},
                                            std::pair{int(CEditVsp::IDC_SOURCE), c.source}}) {
                if (index < 0) continue;
                QComboBox& combo = *dlg.combo(id);
                combo.setCurrentIndex(index);
                // Qt emits activated only when a person chooses an entry, not on setCurrentIndex,
                // so the test emits it. The last case depends on this: the combo already shows
                // entry 0 for NULL, its index doesn't change, and the signal alone tells a
                // deliberate choice of 0 from an untouched combo.
                emit combo.activated(index);
            }
            dlg.OnOK();
            return dlg.result();
        });
        w->OnUpdate();
        // SQLite's quote() keeps values apart that would otherwise read alike: NULL comes back as
        // the word NULL, an empty text as '' and a number without quotes.
        EXPECT_EQ(query(QStringLiteral("SELECT quote(type_id),quote(source_id),quote(comment) FROM avsp "
                                       "WHERE xid=") +
                        QString::fromLatin1(c.rowid)),
                  QString::fromLatin1(c.stored));
    }
    // Opening shows what the combos have: nothing for an unknown code, the empty entry for none.
    const struct {
        const char* type;
        const char* source;
        int shown;
    } opened[] = {{"7", "9", -1}, {"", "", 0}};
    for (const auto& o : opened) {
        auto dlg = openEditor(QStringLiteral("5"));
        dlg->m_typeId = QString::fromLatin1(o.type);
        dlg->m_sourceId = QString::fromLatin1(o.source);
        dlg->OnInitDialog();
        EXPECT_EQ(dlg->combo(CEditVsp::IDC_TYPE)->currentIndex(), o.shown) << o.type;
        EXPECT_EQ(dlg->combo(CEditVsp::IDC_SOURCE)->currentIndex(), o.shown) << o.source;
        // OK without a choice must return the codes as they came in. For the empty code entry 0 is
        // shown, yet the code has to stay empty and not turn into 0.
        dlg->OnOK();
        EXPECT_EQ(dlg->m_typeId, QString::fromLatin1(o.type));
        EXPECT_EQ(dlg->m_sourceId, QString::fromLatin1(o.source));
    }
}

TEST_P(VspTest, PickingAWellShowsItsPositionInMetres) {
    auto dlg = openEditor(QString());
    dlg->OnInitDialog();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("VSP acquisition project "));
    // Well 2 and well 3 are both called Twin, so only the id tells them apart. The projection
    // below proves that the id was used: well 2 shows HD72, while well 3 shows EOV in a later
    // test.
    pick("wells", "2", "Twin");
    dlg->OnWell();
    EXPECT_EQ(dlg->m_wellId, QStringLiteral("2"));
    EXPECT_EQ(dlg->label(CEditVsp::IDC_PROJECTION)->text(), QStringLiteral("HD72"));
    // The stored 65010000 is divided by 100 and shown with one decimal, giving 650100.0. The
    // bottom easting of 65010050 gives 650100.5 in the same way.
    EXPECT_EQ(dlg->label(CEditVsp::IDC_EASTING_TOP)->text(), QStringLiteral("650100.0"));
    EXPECT_EQ(dlg->label(CEditVsp::IDC_EASTING_BOTTOM)->text(), QStringLiteral("650100.5"));
    // The stored bottom northing is 0, which counts as not given and is shown as an empty text,
    // not as 0.0.
    EXPECT_EQ(dlg->label(CEditVsp::IDC_NORTHING_BOTTOM)->text(), QString());
    EXPECT_EQ(dlg->edit(CEditVsp::IDC_WELL_COMMENT)->text(), QStringLiteral("deviated"));
    EXPECT_FALSE(dlg->edit(CEditVsp::IDC_WELL_COMMENT)->isEnabled());
    // A new VSP has no points until it is stored.
    EXPECT_FALSE(dlg->coordinatesMenu()->menuAction()->isEnabled());
}

TEST_P(VspTest, WithoutTheEditRightThePickersAreDisabled) {
    // The right is taken away before the editor is opened, since the controls are examined
    // straight after OnInitDialog.
    m_app->m_mayEdit = 0;
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->OnInitDialog();
    for (const int id : {int(CEditVsp::IDC_COUNTRY_LABEL), int(CEditVsp::IDC_CONTRACTOR_LABEL),
                         int(CEditVsp::IDC_WELL_LABEL), int(CEditVsp::IDC_COMMENT_LABEL)})
        EXPECT_FALSE(dlg->label(id)->isEnabled()) << id;
    EXPECT_FALSE(dlg->edit(CEditVsp::IDC_COMMENT)->isEnabled());
    // IDC_COUNTRY stays enabled although IDC_COUNTRY_LABEL is disabled: the missing right closes
    // the way to change the country, not the display of it.
    EXPECT_TRUE(dlg->label(CEditVsp::IDC_COUNTRY)->isEnabled());
}

TEST_P(VspTest, ANonIntegerDepthIsRefused) {
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->OnInitDialog();
    // A result of 0 after OnOK means that the dialog has not closed. The same dialog then accepts
    // " 125 ", so a refusal can be corrected in place, and blanks around the number do no harm.
    dlg->edit(CEditVsp::IDC_LOWERDEPTH)->setText(QStringLiteral("12.5"));
    m_ui.expectMessage(QStringLiteral("Lower depth must be a whole number!"));
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), 0);
    dlg->edit(CEditVsp::IDC_LOWERDEPTH)->setText(QStringLiteral(" 125 "));
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), platform::IDOK);
}

TEST_P(VspTest, OffsetPointsAreStoredAtOnce) {
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->m_eastingTop = QStringLiteral("65000000");
    dlg->m_northingTop = QStringLiteral("24000000");
    dlg->OnInitDialog();
    CListCtrlEx& l = *dlg->coordList();
    // Column 1 holds the ordinal of the point, column 2 its easting and column 3 its northing. VSP
    // 2's point must not appear among them.
    EXPECT_EQ(column(l, 1), QStringList({"1", "2"}));
    EXPECT_EQ(column(l, 2), QStringList({"650001.0", "650002.0"}));

    // Insert offers the previous point; OK stores the rounded point.
    coordinates("650002.0", "240002.0", "650003.456", "240003.004");
    dlg->OnInsertOffsetPoint();
    // The metres are multiplied by 100 and rounded to the nearest whole number: 650003.456 becomes
    // 65000345.6 and is stored as 65000346, while 240003.004 becomes 24000300.4 and is stored as
    // 24000300.
    EXPECT_EQ(
        query(QStringLiteral("SELECT vsp_id,easting,northing FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
        QStringLiteral("1|65000100|24000100\n1|65000200|24000200\n1|65000346|24000300"));
    EXPECT_EQ(column(l, 1), QStringList({"1", "2", "3"}));

    // Cancel leaves no row anywhere.
    coordinates("650003.456", "240003.004", "1", "2", platform::IDCANCEL);
    // The dialog is expected to offer the point just inserted with the three decimals that were
    // typed, not the one decimal of the list.
    dlg->OnInsertOffsetPoint();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM vspcoords WHERE vsp_id=1")), QStringLiteral("3"));
    EXPECT_EQ(l.GetItemCount(), 3);

    // Deleting the middle point leaves a gap in the ordinals.
    l.clearSelection();
    // Row 1 is the second point, as rows count from 0. The remaining points keep their ordinals 1
    // and 3, so an ordinal is not an index into the list after a deletion.
    l.SetItemSelected(1, true);
    m_ui.expectMessage(QStringLiteral("Do you really want to delete 650002.0,240002.0 coordinates?"),
                       platform::IDYES);
    dlg->OnDeleteOffsetPoint();
    EXPECT_EQ(column(l, 1), QStringList({"1", "3"}));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM vspcoords WHERE vsp_id=1")), QStringLiteral("2"));

    // Update through the first selected point; nothing selected does nothing.
    l.clearSelection();
    // No coordinates answer is queued at this point, so the call has to return without opening the
    // dialog.
    dlg->OnUpdateOffsetPoint();
    l.SetItemSelected(0, true);
    coordinates("650001.0", "240001.0", "650001.5", "240001.0");
    dlg->OnUpdateOffsetPoint();
    // The first point was 65000100 and 650001.5 metres were typed, so the row itself is changed to
    // 65000150 and no new one is added.
    EXPECT_EQ(query(QStringLiteral("SELECT easting FROM vspcoords WHERE vsp_id=1 ORDER BY rowid LIMIT 1")),
              QStringLiteral("65000150"));

    m_ui.expectMessage(QStringLiteral("Do you really want to delete all coordinates?"), platform::IDYES);
    dlg->OnDeleteAllOffsetPoints();
    EXPECT_EQ(l.GetItemCount(), 0);
    // The query has no condition on purpose: the single 2 it returns shows that all points of VSP
    // 1 are gone and that the one of VSP 2 was spared.
    EXPECT_EQ(query(QStringLiteral("SELECT vsp_id FROM vspcoords")), QStringLiteral("2"));
}

TEST_P(VspTest, ATypedOffsetPointIsStoredAsTypedOrRefusedNamingItsBox) {
    // A new point of V-1: centimetres stored exactly; a decimal comma or a letter refused with the box
    // named, the dialog open with what was typed, and no point stored.
    const struct {
        const char* easting;
        const char* northing;
        const char* message;
        const char* stored;
    } cases[] = {
        {"650003,5", "240003.0", "easting: '650003,5' is not a number", ""},
        {"650003.5", "24OOO3", "northing: '24OOO3' is not a number", ""},
        {"650003.27", "240003.01", nullptr, "65000327|24000301"},
    };
    // The cases share one database and the accepted point comes last. The refused cases therefore
    // still find two points listed and no row above rowid 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.easting);
        auto dlg = openEditor(QStringLiteral("1"));
        dlg->OnInitDialog();
        m_ui.onModal<CEditCoordinates>([&](CEditCoordinates& coords) {
            coords.edit(CEditCoordinates::IDC_EASTING)->setText(QString::fromLatin1(c.easting));
            coords.edit(CEditCoordinates::IDC_NORTHING)->setText(QString::fromLatin1(c.northing));
            // The message is expected only now, inside the running dialog, because it is the OnOK
            // on the next line that raises it.
            if (c.message) m_ui.expectMessage(QString::fromLatin1(c.message));
            coords.OnOK();
            if (!c.message) return coords.result();
            // A result of 0 shows that the dialog refused to close, and the typed text is still
            // there to be corrected. The handler must end the modal run somehow, so it answers
            // with a cancel, after which nothing may be stored.
            EXPECT_EQ(coords.result(), 0);
            EXPECT_EQ(coords.edit(CEditCoordinates::IDC_EASTING)->text(), QString::fromLatin1(c.easting));
            return int(platform::IDCANCEL);
        });
        dlg->OnInsertOffsetPoint();
        EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM vspcoords WHERE rowid>3")),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(dlg->coordList()->GetItemCount(), c.message ? 2 : 3);
    }

    // An update of the northing alone keeps the easting's centimetres the list does not show.
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->OnInitDialog();
    dlg->coordList()->clearSelection();
    // Row 2 is the point stored by the last case. Its easting of 65000327 is listed as 650003.3,
    // so the text offered has already lost the 7 centimetres.
    dlg->coordList()->SetItemSelected(2, true);
    coordinates("650003.3", "240003.0", "650003.3", "240004");
    dlg->OnUpdateOffsetPoint();
    // The easting text was left as offered, so the stored 65000327 must stay. Reading 650003.3
    // back would give 65000330 and shift the point by 3 centimetres. The northing was retyped and
    // becomes 24000400.
    EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM vspcoords WHERE rowid>3")),
              QStringLiteral("65000327|24000400"));
    // The insert's wrapper refuses a text that is not a number as the dialog does.
    const wells::WellWriteResult refused = wells::InsertOffsetPoint(
        db(), QStringLiteral("1"), QStringLiteral("650003.5"), QStringLiteral("1e"), 100);
    // The easting is valid, so the refusal has to name the northing. The text "1e" starts like a
    // number but its exponent is unfinished, so reading it as 1 would be wrong.
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("northing: '1e' is not a number"));
}

TEST_P(VspTest, TheFirstPointIsOfferedAtTheWellHead) {
    // V-3 has neither a point to continue from nor a well, so the test sets the position of the
    // well head itself, in stored units. The offer is then 65000000 / 100 = 650000.0.
    auto dlg = openEditor(QStringLiteral("3"));
    dlg->m_eastingTop = QStringLiteral("65000000");
    dlg->m_northingTop = QStringLiteral("24000000");
    dlg->OnInitDialog();
    coordinates("650000.0", "240000.0", "650000.0", "240000.0");
    dlg->OnInsertOffsetPoint();
    EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM vspcoords WHERE vsp_id=3")),
              QStringLiteral("65000000|24000000"));
}

TEST_P(VspTest, AnOffsetPointIsEditedOrDeletedOnlyWhileItIsStillThePointListed) {
    // A second connection to the same file, through the same SQLite library as the program's own.
    // It stays open for all the cases.
    CSqliteDB other{QString::fromLatin1(GetParam())};
    other.m_countsOwnCommits = false; // another program: its commits are never the program's own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    // This puts a different position under rowid 1 of the same VSP, so a check by rowid and VSP
    // alone would take it for the point listed.
    const QString storedAgain = QStringLiteral(
        "INSERT INTO vspcoords (rowid,vsp_id,easting,northing) VALUES (1,1,65000800,24000800)");
    const QString changed = QStringLiteral("The point 650001.0,240001.0 was changed by another program since "
                                           "the list was read; stored now: ");
    // The cases differ in what the stale rowid 1 now leads to. In the first, VSP 2 still holds
    // rowid 3, so the new point gets 4 and rowid 1 is empty. In the next two, rowid 1 holds
    // another position, and in the last it belongs to another VSP. The command must change nothing
    // in any of them.
    const struct {
        const char* name;
        QStringList other; // the other copy's steps between the listing and the edit
        bool edit;         // else delete
        QString message;
        const char* stored; // VSP 1's points afterwards
        QStringList listed; // the eastings the list shows afterwards
        int otherVsp;       // VSP 2's points afterwards
    } cases[] = {
        {"an edit of a point the other copy's file replaced",
         {QStringLiteral("DELETE FROM vspcoords WHERE vsp_id=1"),
          QStringLiteral("INSERT INTO vspcoords (vsp_id,easting,northing) VALUES (1,65000900,24000900)")},
         true,
         QStringLiteral("The point 650001.0,240001.0 is no longer stored"),
         "4|65000900|24000900",
         {"650009.0"},
         1},
        {"an edit of another point stored under the rowid",
         {QStringLiteral("DELETE FROM vspcoords WHERE vsp_id=1"), storedAgain},
         true,
         changed + QStringLiteral("650008.0,240008.0"),
         "1|65000800|24000800",
         {"650008.0"},
         1},
        {"a delete of another point stored under the rowid",
         {QStringLiteral("DELETE FROM vspcoords WHERE vsp_id=1"), storedAgain},
         false,
         changed + QStringLiteral("650008.0,240008.0"),
         "1|65000800|24000800",
         {"650008.0"},
         1},
        {"a delete of a point the other copy gave another VSP",
         {QStringLiteral("UPDATE vspcoords SET vsp_id=2 WHERE rowid=1")},
         false,
         changed + QStringLiteral("a point of another VSP"),
         "2|65000200|24000200",
         {"650002.0"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = openEditorOnTwoPoints();
        // These steps run after the editor has read its list and before the command, so the list
        // on screen is out of date without the editor knowing.
        for (const QString& sql : c.other)
            support::execOrFail(other, sql);
        dlg->coordList()->clearSelection();
        dlg->coordList()->SetItemSelected(0, true);
        if (c.edit) {
            coordinates("650001.0", "240001.0", "650001.5", "240001.0");
        } else {
            // The question still names the listed position, since the point is compared with the
            // stored one only after the person has answered. The refusal is therefore expected as
            // a second message.
            m_ui.expectMessage(QStringLiteral("Do you really want to delete 650001.0,240001.0 coordinates?"),
                               platform::IDYES);
        }
        m_ui.expectMessage(c.message);
        if (c.edit)
            dlg->OnUpdateOffsetPoint();
        else
            dlg->OnDeleteOffsetPoint();
        m_ui.verify();
        EXPECT_EQ(query(QStringLiteral(
                      "SELECT rowid,easting,northing FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
                  QString::fromLatin1(c.stored));
        // Nothing of the other VSP's points went.
        EXPECT_EQ(query(QStringLiteral("SELECT count() FROM vspcoords WHERE vsp_id=2")),
                  QString::number(c.otherVsp));
        // A refused command must still read the list again, or the person would go on working with
        // points that are no longer there.
        EXPECT_EQ(column(*dlg->coordList(), 2), c.listed);
    }
    other.Close();
}

TEST_P(VspTest, AnOffsetPointChangedSinceTheListingNamesAnotherProgramOnlyWhereAnotherConnectionWrote) {
    // Between the listing and the person's edit or delete of the first point, another window of this
    // program (a connection of its own) or another program writes the point. The program's own move of a
    // point of the VSP leaves it the point chosen: the command goes ahead. Anything else is said, naming
    // another program only after its write, and the list shows the points stored now.
    const struct {
        // A null own message means that the command goes ahead without a word. This holds for a
        // point that the program itself moved within the VSP; a point deleted or given to another
        // VSP is refused whoever did it.
        const char* name;
        const char* step; // between the listing and the command
        bool edit;        // else delete
        const char* own;  // the message after the program's own step, or none
        const char* other;
        const char* stored; // VSP 1's points afterwards, after the own step (then after the other's)
        const char* storedAfterOther;
        QStringList listedAfterOwn; // the eastings and northings listed afterwards
    } cases[] = {
        {"an edit of a point deleted",
         "DELETE FROM vspcoords WHERE rowid=1",
         true,
         "The point 650001.0,240001.0 is no longer stored: the points were deleted or replaced since the "
         "list "
         "was read. The list shows the points stored now.",
         "The point 650001.0,240001.0 is no longer stored: another program deleted or replaced the points",
         "2|65000200|24000200",
         "2|65000200|24000200",
         {"650002.0", "240002.0"}},
        {"an edit of a point moved",
         "UPDATE vspcoords SET northing=24000700 WHERE rowid=1",
         true,
         nullptr,
         "The point 650001.0,240001.0 was changed by another program since the list was read; stored now: "
         "650001.0,240007.0.",
         "1|65000150|24000700\n2|65000200|24000200",
         "1|65000100|24000700\n2|65000200|24000200",
         {"650001.5", "240007.0", "650002.0", "240002.0"}},
        {"a delete of a point moved",
         "UPDATE vspcoords SET northing=24000700 WHERE rowid=1",
         false,
         nullptr,
         "The point 650001.0,240001.0 was changed by another program since the list was read; stored now: "
         "650001.0,240007.0.",
         "2|65000200|24000200",
         "1|65000100|24000700\n2|65000200|24000200",
         {"650002.0", "240002.0"}},
        {"a delete of a point given another VSP",
         "UPDATE vspcoords SET vsp_id=2 WHERE rowid=1",
         false,
         "The point 650001.0,240001.0 was changed since the list was read; stored now: a point of another "
         "VSP. The list shows the points stored now.",
         "The point 650001.0,240001.0 was changed by another program since the list was read; stored now: a "
         "point of another VSP.",
         "2|65000200|24000200",
         "2|65000200|24000200",
         {"650002.0", "240002.0"}},
    };
    for (const auto& c : cases) {
        // Each step is made twice, once by a connection of this program and once by another
        // program, each time on fresh points. The outcome may differ, so the expected rows are
        // kept apart in stored and storedAfterOther.
        for (const bool own : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (own ? ", the program's own step" : ", another program's step"));
            auto dlg = openEditorOnTwoPoints();
            std::unique_ptr<CSqliteDB> writer;
            if (own) {
                // This connection keeps the default of m_countsOwnCommits, so its commits count as
                // the program's own, as those of a second window would. The other branch opens one
                // whose commits do not.
                writer = std::make_unique<CSqliteDB>(db().LibraryPath());
                ASSERT_EQ(writer->Open(m_app->m_seismicDatabase, QString()), 0);
            } else {
                writer =
                    support::openAsAnotherProgram(m_app->m_seismicDatabase, QString(), db().LibraryPath());
            }
            support::execOrFail(*writer, QString::fromLatin1(c.step));
            dlg->coordList()->clearSelection();
            dlg->coordList()->SetItemSelected(0, true);
            // Remembers how many messages there were, so that the check further down looks only at
            // those raised by this run.
            const qsizetype saidBefore = m_ui.messageTexts().size();
            if (c.edit) {
                // The dialog offers the listed northing of 240001.0 even where the row was moved
                // to 240007.0. Only the easting is retyped, so after the program's own move the
                // row must become 65000150 with 24000700. Writing both fields would undo the move.
                coordinates("650001.0", "240001.0", "650001.5", "240001.0");
            } else {
                m_ui.expectMessage(
                    QStringLiteral("Do you really want to delete 650001.0,240001.0 coordinates?"),
                    platform::IDYES);
            }
            const char* message = own ? c.own : c.other;
            if (message) m_ui.expectMessage(QString::fromLatin1(message));
            if (c.edit)
                dlg->OnUpdateOffsetPoint();
            else
                dlg->OnDeleteOffsetPoint();
            m_ui.verify();
            if (own) {
                // The texts are searched as well as matched, so that blaming another program for
                // the program's own write fails the test wherever in a message it occurs.
                for (const QString& said : m_ui.messageTexts().mid(saidBefore))
                    EXPECT_FALSE(said.contains(QStringLiteral("another program"))) << said.toStdString();
            }
            EXPECT_EQ(query(QStringLiteral(
                          "SELECT rowid,easting,northing FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
                      QString::fromLatin1(own ? c.stored : c.storedAfterOther));
            if (own) {
                QStringList listed;
                // Easting and northing alternate in one flat list, row by row, in the order used
                // by listedAfterOwn. The northing is needed because it is the value that the own
                // step moved.
                for (int r = 0; r < dlg->coordList()->GetItemCount(); ++r)
                    listed << dlg->coordList()->GetCellText(r, 2) << dlg->coordList()->GetCellText(r, 3);
                EXPECT_EQ(listed, c.listedAfterOwn);
            }
            writer->Close();
        }
    }
}

TEST(VspCoordinatesRead, LinesAsATable) {
    // Points are written as "easting,northing" in stored units and joined by semicolons. The first
    // of three fields is skipped and needn't be a number, which is why "ID 4 5" gives the point
    // 400,500. Blank lines are not counted as passed over, but the header is. A refusal leaves no
    // points at all, not even those read before the bad line.
    const struct {
        const char* text;
        const char* points;
        const char* header;
        const char* refusal;
        int passedOver;
    } cases[] = {
        {"12  650000.5\t250000.25\n", "65000050,25000025", "", "", 0},
        {"id easting northing\r\n1 1 2\r\n", "100,200", "id easting northing", "", 1},
        {"SP Easting Northing\n\n1 1 2\n", "100,200", "SP Easting Northing", "", 1},
        {"id\teasting\tnorthing\n", "", "id\teasting\tnorthing", "", 1},
        // Lines of another field count are passed over, wherever they stand.
        {"1 2 3\n\n5 6\n7 8 9\n", "200,300;800,900", "", "", 1},
        // A title, a point with its elevation and an end line.
        {"Offsets of well W-1\n1 1 2 305.5\n2 3 4\nend\n", "300,400", "", "", 3},
        // Two files joined: each begins with its id line. A title of three words before the first point
        // is a header.
        {"Offsets of W-1\nid easting northing\n1 1 2\nid easting northing\n1 3 4\n", "100,200;300,400",
         "Offsets of W-1", "", 3},
        // An id line after the first point is passed over too; only "id" itself marks one.
        {"1 2 3\nid 1 2\nID 4 5\n", "200,300;400,500", "", "", 1},
        // A three-field line that is no point refuses the file with its number and field.
        {"1 2 3\n2 1,5 3\n", "", "", "v.txt\n2. line:\n2 1,5 3\n'1,5' is not a number", 0},
        {"1 2 3\nSP Easting Northing\n", "", "",
         "v.txt\n2. line:\nSP Easting Northing\n'Easting' is not a number", 0},
    };
    for (const auto& c : cases) {
        // The factor 100 turns metres into stored units, so 650000.5 gives 65000050. The name
        // v.txt is only there to appear in the refusal; the text is passed in directly.
        const wells::VspCoordinatesRead read =
            wells::ReadVspCoordinates(QString::fromUtf8(c.text), 100, QStringLiteral("v.txt"));
        QStringList points;
        for (const wells::StoredPoint& p : read.points)
            points.append(QStringLiteral("%1,%2").arg(p.easting).arg(p.northing));
        EXPECT_EQ(points.join(QLatin1Char(';')), QString::fromLatin1(c.points)) << c.text;
        EXPECT_EQ(read.header, QString::fromLatin1(c.header)) << c.text;
        EXPECT_EQ(read.refusal, QString::fromLatin1(c.refusal)) << c.text;
        // The number of lines passed over is compared only for a text that was accepted, so the 0
        // in the refused cases is just a filler.
        if (read.refusal.isEmpty()) {
            EXPECT_EQ(read.passedOver, c.passedOver) << c.text;
        }
    }
}

TEST_P(VspTest, AFileWithoutAReadablePointKeepsTheStoredPoints) {
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->m_well = QStringLiteral("W-1");
    dlg->OnInitDialog();
    // Each file fails in its own way. Two fields per line are passed over, so no point is found.
    // Three words before any point are a header, and the blank line after it is not counted. A
    // three-field line with a word for its northing refuses the file, although the line before it
    // is a good point.
    const QString twoColumns = writeFile("two.txt", "650010 240010\n650020 240020\n");
    const QString headerOnly = writeFile("header.txt", "SP Easting Northing\r\n\r\n");
    const QString badField = writeFile("bad.txt", "1 650010 240010\n2 650020 north\n");
    for (const QString& path : {twoColumns, headerOnly, badField}) {
        m_ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& d) {
            d.m_path = path;
            return platform::IDOK;
        });
        if (path == twoColumns) {
            m_ui.expectMessage(
                QStringLiteral("No coordinates were read from %1.\n2 lines were passed over").arg(path));
        } else if (path == headerOnly) {
            // The header is reported first and the empty result second, so this file raises two
            // messages, queued in that order.
            m_ui.expectMessage(
                path + QStringLiteral(": its first line is a header, it was not read:\nSP Easting Northing"));
            m_ui.expectMessage(
                QStringLiteral("No coordinates were read from %1.\n1 line was passed over").arg(path));
        } else {
            m_ui.expectMessage(path + QStringLiteral("\n2. line:\n2 650020 north\n'north' is not a number"));
        }
        dlg->ImportVspCoordinates();
        // The old points may be removed only once the file has given something to replace them.
        // Deleting first would leave the VSP without points after any of these files.
        EXPECT_EQ(query(QStringLiteral("SELECT easting FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
                  QStringLiteral("65000100\n65000200"));
        EXPECT_EQ(dlg->coordList()->GetItemCount(), 2);
    }
}

TEST_P(VspTest, TheFileImportStoresTheThreeFieldLinesAndSaysWhatItPassedOver) {
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->m_well = QStringLiteral("W-1");
    dlg->OnInitDialog();
    // Of the five lines only the first and the third numbered one have exactly three fields,
    // separated by blanks or by tabs. The title, the line with an elevation and the end line make
    // up the three passed over, and the line ends of \r\n must not count as part of a field.
    const QString path = writeFile("offsets.txt", "VSP offsets of W-1, surveyed 1998\r\n"
                                                  "1 650010 240010\r\n"
                                                  "2 650020 240020 112.5\r\n"
                                                  "3\t650030\t240030\r\n"
                                                  "end\r\n");
    m_ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& d) {
        d.m_path = path;
        return platform::IDOK;
    });
    m_ui.expectMessage(QStringLiteral("2 coordinates are inserted\n3 lines were passed over"));
    dlg->ImportVspCoordinates();
    // The two seeded points are gone: an import replaces the points of the VSP and does not add to
    // them. 650010 metres become 65001000.
    EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
              QStringLiteral("65001000|24001000\n65003000|24003000"));
    EXPECT_EQ(column(*dlg->coordList(), 2), QStringList({"650010.0", "650030.0"}));
}

TEST_P(VspTest, TheFileImportReplacesThePointsInOneTransaction) {
    auto dlg = openEditor(QStringLiteral("1"));
    dlg->m_well = QStringLiteral("W-1");
    dlg->OnInitDialog();
    const QString path = writeFile("W-1_coordinates.txt", "id easting northing\n1 650010 240010\n"
                                                          "2 650020 240020\n3 650030 240030\n");
    // A queued answer serves one dialog, so the choice is wrapped in a lambda and queued again for
    // the second import.
    auto chooseFile = [this, path] {
        m_ui.onModal<CSelectTxtFile>([this, path](CSelectTxtFile& d) {
            EXPECT_EQ(d.m_caption,
                      QStringLiteral("Select text file containing slanting well coordinates for W-1 well!"));
            // The file name offered is built from the well name W-1 followed by _coordinates.txt,
            // which is why the test sets m_well before the import.
            EXPECT_EQ(d.m_path, QDir(m_dir.path()).filePath(QStringLiteral("W-1_coordinates.txt")));
            d.m_path = path;
            return platform::IDOK;
        });
    };
    // The trigger refuses only the third point, 650030 * 100 = 65003000. By then the first two are
    // inserted, so the old points can still be there afterwards only if the whole replacement is
    // rolled back.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON vspcoords WHEN NEW.easting=65003000 BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    chooseFile();
    m_ui.expectMessage(path +
                       QStringLiteral(": its first line is a header, it was not read:\nid easting northing"));
    m_ui.expectMessage(QStringLiteral("refused"));
    dlg->ImportVspCoordinates();
    EXPECT_EQ(query(QStringLiteral("SELECT easting FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
              QStringLiteral("65000100\n65000200"));
    // The list must agree with the rollback and show the two old points, not those of the file.
    EXPECT_EQ(dlg->coordList()->GetItemCount(), 2);
    // The transaction is closed.
    exec(QStringLiteral("BEGIN; COMMIT;"));

    // The same file is imported again without the trigger, which shows that the failed attempt
    // left nothing behind that blocks a later one.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    chooseFile();
    m_ui.expectMessage(path +
                       QStringLiteral(": its first line is a header, it was not read:\nid easting northing"));
    m_ui.expectMessage(QStringLiteral("3 coordinates are inserted\n1 line was passed over"));
    dlg->ImportVspCoordinates();
    EXPECT_EQ(query(QStringLiteral("SELECT easting FROM vspcoords WHERE vsp_id=1 ORDER BY rowid")),
              QStringLiteral("65001000\n65002000\n65003000"));
    EXPECT_EQ(column(*dlg->coordList(), 2), QStringList({"650010.0", "650020.0", "650030.0"}));
}

// ----- the table

TEST_P(VspTest, ListsTheAcquisitionsWithTheirNames) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Acquired VSP projects  (4/4)"));
    QStringList cells;
    // Reads the whole row in column order, so a column that is moved or added shows up here. Codes
    // appear as names, type 1 as zero offset and source 2 as vibrator, and the upper depth of 10
    // stands before the lower depth of 500, unlike in the INSERT.
    for (int c = 0; c < wells::VC_COUNT; ++c)
        cells.append(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), c));
    EXPECT_EQ(cells, QStringList({"1", "V-1", "W-1", "Hungary", "1998", "GeoCo", "zero offset", "vibrator",
                                  "100", "10", "500", "5", "c1", "1"}));
    // V-3 has no well, yet it must be listed with an empty name. A join that requires a well would
    // drop the row and make the count 3/4.
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("3")), wells::VC_WELL), QString());
    EXPECT_FALSE(w->commandAction(CTableVsps::ID_FILTER_BYPROJECTION)->isEnabled());
}

TEST_P(VspTest, FiltersWorkWithoutClientsAndJoinWithProjectsAfterTheTexts) {
    auto w = openWindow();
    pick("countries", "1", "Hungary");
    w->OnFilterByCountry();
    EXPECT_EQ(column(*w->list(), wells::VC_VSP), QStringList({"V-1", "V-3", "V-4"}));
    // A second country takes the place of the first without a CFilter question, and the title
    // names Austria alone. The question of how to combine comes up only for filters of different
    // kinds.
    pick("countries", "2", "Austria");
    w->OnFilterByCountry();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Acquired VSP projects in Austria (1/4)"));

    w->OnFilterUnfiltered();
    pick("countries", "1", "Hungary");
    w->OnFilterByCountry();
    // The year is chosen first and the question about combining follows, so the two answers are
    // queued in that order.
    m_ui.onModal<CSelectYear>([](CSelectYear& dlg) {
        EXPECT_EQ(dlg.m_mode, int(CSelectYear::ModeDistinct));
        EXPECT_EQ(dlg.m_table, QStringLiteral("avsp"));
        dlg.m_year = QStringLiteral("1998");
        return platform::IDOK;
    });
    m_ui.onModal<CFilter>([](CFilter& dlg) {
        EXPECT_EQ(dlg.m_condition, QStringLiteral("in Hungary projects"));
        EXPECT_EQ(dlg.m_newCondition, QStringLiteral("acquired in 1998 projects"));
        return int(controls::FILTER_AND);
    });
    w->OnFilterByYear();
    // Three rows are in Hungary and two are from 1998. V-4 is from 2001 and drops out, which
    // leaves V-1 and V-3.
    EXPECT_EQ(column(*w->list(), wells::VC_VSP), QStringList({"V-1", "V-3"}));
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("Acquired VSP projects (in Hungary) AND acquired in 1998 (2/4)"));

    pick("contractors", "2", "Drill");
    // Taking only the new condition drops both country and year, so V-2 from Austria is listed
    // again beside V-4.
    m_ui.onModal<CFilter>([](CFilter&) { return int(controls::FILTER_ONLY_NEW); });
    w->OnFilterByClient();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Acquired VSP projects ordered by Drill (2/4)"));
}

TEST_P(VspTest, ATamperedStoredConditionIsDropped) {
    // The settings are written before the window is opened, because the stored condition is taken
    // up while it opens. The text is no single condition: a second statement follows the
    // semicolon.
    platform::Profile::writeSettingString(QStringLiteral("vsp_condition_new"),
                                          QStringLiteral("1; DELETE FROM avsp"));
    platform::Profile::writeSettingInt(QStringLiteral("vsp_filterix"), 1);
    m_ui.expectMessage(QString());
    auto w = openWindow();
    // All four rows are listed, so the window falls back to no filter. The count in the table
    // shows that the second statement did not run, and the emptied setting that the next opening
    // will not meet the text again.
    EXPECT_EQ(w->listedCount(), 4);
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM avsp")), QStringLiteral("4"));
    EXPECT_EQ(platform::Profile::settingString(QStringLiteral("vsp_condition_new")), QString());
}

TEST_P(VspTest, InsertWithAWellIsDisplayedAtOnce) {
    support::RecordingView view;
    // The view is a local object known to app::Windows by its address, so it is taken out again at
    // the end of the test. The inner block makes the window go first, while the view is still set.
    app::Windows::setView(&view);
    {
        auto w = openWindow();
        m_ui.onModal<CEditVsp>([this](CEditVsp& dlg) {
            EXPECT_FALSE(dlg.coordinatesMenu()->menuAction()->isEnabled());
            dlg.edit(CEditVsp::IDC_VSP_NAME)->setText(QStringLiteral("New"));
            // This is queued inside the running editor, because OnWell on the next line opens the
            // well list from there.
            pick("wells", "3", "Twin");
            dlg.OnWell();
            dlg.edit(CEditVsp::IDC_YEAR)->setText(QStringLiteral("2020"));
            dlg.OnOK();
            return dlg.result();
        });
        w->OnInsert();
        // The new row takes id 5, one above the highest. Its type is stored as 0 although nobody
        // chose one: a new VSP takes the entry shown, whereas an update leaves a missing code
        // missing.
        EXPECT_EQ(query(QStringLiteral("SELECT xid,vsp_name,well_id,year,type_id FROM avsp WHERE xid=5")),
                  QStringLiteral("5|New|3|2020|0"));
        const int r = rowOf(*w, QStringLiteral("5"));
        // An ASSERT and not an EXPECT, as r is used as a row index right after it.
        ASSERT_GE(r, 0);
        EXPECT_EQ(w->list()->GetCellText(r, wells::VC_WELL_ID), QStringLiteral("3"));
        // Well 3 lies in projection 1, so with that as the current projection it can be displayed
        // without a question about projections.
        m_app->m_currentProjectionId = QStringLiteral("1");
        selectOnly(*w, {"5"});
        w->OnDisplaySelected();
        // The well id reaches the request from the row just inserted, without the window being
        // opened again. The result of OK shows that displaying also closes the window.
        EXPECT_EQ(view.requests().m_wellIdsToDisplay, (std::vector<std::int64_t>{3}));
        EXPECT_EQ(w->result(), platform::IDOK);
    }
    app::Windows::setView(nullptr);
}

TEST_P(VspTest, UpdateKeepsTheRowsOwnWellWhenAnotherSharesItsName) {
    auto w = openWindow();
    // V-2 belongs to well 3, and well 2 has the same name. An editor that looked the well up by
    // name could end up with well 2 and store it on OK.
    selectOnly(*w, {"2"});
    m_ui.onModal<CEditVsp>([](CEditVsp& dlg) {
        EXPECT_EQ(dlg.m_wellId, QStringLiteral("3"));
        EXPECT_EQ(dlg.label(CEditVsp::IDC_PROJECTION)->text(), QStringLiteral("EOV"));
        EXPECT_EQ(dlg.label(CEditVsp::IDC_EASTING_TOP)->text(), QStringLiteral("650200.0"));
        dlg.edit(CEditVsp::IDC_COMMENT)->setText(QStringLiteral("changed"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    // Only the comment may differ from the seeded row. The well, both codes and the year have to
    // come through the editor unchanged.
    EXPECT_EQ(query(QStringLiteral("SELECT well_id,comment,type_id,source_id,year FROM avsp WHERE xid=2")),
              QStringLiteral("3|changed|3|1|2000"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), wells::VC_COMMENT),
              QStringLiteral("changed"));

    // Another program changes the year after the list was filled: a comment edit keeps it, and the list
    // shows it.
    CSqliteDB other{QString::fromLatin1(GetParam())};
    other.m_countsOwnCommits = false; // another program: its commits are never the program's own
    ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
    support::execOrFail(other, QStringLiteral("UPDATE avsp SET year=2024 WHERE xid=2"));
    selectOnly(*w, {"2"});
    m_ui.onModal<CEditVsp>([](CEditVsp& dlg) {
        dlg.edit(CEditVsp::IDC_COMMENT)->setText(QStringLiteral("again"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnUpdate();
    // The list still showed 2000 when the row was chosen. Storing that year along with the comment
    // would silently undo the other program's change.
    EXPECT_EQ(query(QStringLiteral("SELECT comment,year FROM avsp WHERE xid=2")),
              QStringLiteral("again|2024"));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("2")), wells::VC_YEAR), QStringLiteral("2024"));

    // Deleted by the other program while the editor is open: said, and the row leaves the list.
    selectOnly(*w, {"2"});
    // The deletion comes from inside the handler, after the editor has opened and before OK, so
    // the update no longer finds its row.
    m_ui.onModal<CEditVsp>([&other](CEditVsp& dlg) {
        support::execOrFail(other, QStringLiteral("DELETE FROM avsp WHERE xid=2"));
        dlg.edit(CEditVsp::IDC_COMMENT)->setText(QStringLiteral("late"));
        dlg.OnOK();
        return dlg.result();
    });
    m_ui.expectMessage(QStringLiteral("was deleted by another user; the list is refreshed"));
    w->OnUpdate();
    EXPECT_EQ(rowOf(*w, QStringLiteral("2")), -1);

    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected project!"));
    // With nothing selected the command ends with the message. No editor answer is queued, so none
    // may open.
    w->OnUpdate();
}

TEST_P(VspTest, DeleteTakesLinksAndPointsInOneTransaction) {
    // The second link belongs to VSP 2 and is there to show that a deletion takes only the links
    // of its own VSP.
    exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (7,1),(8,2)"));
    auto w = openWindow();
    // The trigger makes the deletion of the points fail. The VSP, its link and its points must
    // then all be there still, whichever of them the command deletes first.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE DELETE ON vspcoords BEGIN SELECT RAISE(ABORT,'refused'); END"));
    selectOnly(*w, {"1"});
    m_ui.expectMessage(QStringLiteral("Really want to delete V-1 (1) VSP?"), platform::IDYES);
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM avsp WHERE xid=1")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM ppLinkVSP WHERE avsp_id=1")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM vspcoords WHERE vsp_id=1")), QStringLiteral("2"));
    EXPECT_GE(rowOf(*w, QStringLiteral("1")), 0);

    exec(QStringLiteral("DROP TRIGGER refuse"));
    // Row 0 (sorted by name) goes; the new row 0 is selected.
    ASSERT_EQ(rowOf(*w, QStringLiteral("1")), 0);
    selectOnly(*w, {"1"});
    m_ui.expectMessage(QStringLiteral("Really want to delete V-1 (1) VSP?"), platform::IDYES);
    w->OnDelete();
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM ppLinkVSP WHERE avsp_id=1")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM vspcoords WHERE vsp_id=1")), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM ppLinkVSP")), QStringLiteral("1"));
    // After the deletion the row that moved up to the same index is selected, so the person can go
    // on from there. The list is not left without a selection.
    EXPECT_EQ(w->list()->GetSelectedRows(), std::vector<int>{0});

    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected project!"));
    w->OnDelete();
}

TEST_P(VspTest, ANewVspAfterDeletingTheLastShowsNoPoints) {
    auto w = openWindow();
    // V-4 has the highest id, so its number is free for the next insert once it is deleted.
    selectOnly(*w, {"4"});
    exec(QStringLiteral("INSERT INTO vspcoords (vsp_id,easting,northing) VALUES (4,5,6)"));
    m_ui.expectMessage(QStringLiteral("Really want to delete V-4 (4) VSP?"), platform::IDYES);
    w->OnDelete();
    m_ui.onModal<CEditVsp>([](CEditVsp& dlg) {
        dlg.edit(CEditVsp::IDC_VSP_NAME)->setText(QStringLiteral("Reborn"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnInsert();
    // The new row does get the number 4 again. Points left behind by the deletion would therefore
    // turn up as its own, and the empty list below proves that they went with the old row.
    ASSERT_EQ(query(QStringLiteral("SELECT xid FROM avsp WHERE vsp_name='Reborn'")), QStringLiteral("4"));
    auto dlg = openEditor(QStringLiteral("4"));
    dlg->OnInitDialog();
    EXPECT_EQ(dlg->coordList()->GetItemCount(), 0);
}

// Another program (or the country sub-database) deleted the last VSP and left its offset points and its
// project link: a new VSP takes an id none of them refers to.
TEST_P(VspTest, ANewVspAfterItsRowWasDeletedElsewhereInheritsNoPointsNorLinks) {
    exec(QStringLiteral("INSERT INTO vspcoords (vsp_id,easting,northing) VALUES (4,5,6),(4,7,8)"));
    // The link to 6 is higher than any id among the acquisitions or the points, so a new id found
    // from those two tables alone would be 5 and could reach 6 with the insert after it.
    exec(QStringLiteral("INSERT INTO ppLinkVSP (project_id,avsp_id) VALUES (9,4),(9,6)"));
    exec(QStringLiteral("DELETE FROM avsp WHERE xid=4"));
    auto w = openWindow();
    m_ui.onModal<CEditVsp>([](CEditVsp& dlg) {
        dlg.edit(CEditVsp::IDC_VSP_NAME)->setText(QStringLiteral("Reborn"));
        dlg.OnOK();
        return dlg.result();
    });
    w->OnInsert();
    // Above the points of 4 and the link of 6.
    ASSERT_EQ(query(QStringLiteral("SELECT xid FROM avsp WHERE vsp_name='Reborn'")), QStringLiteral("7"));
    auto dlg = openEditor(QStringLiteral("7"));
    dlg->OnInitDialog();
    EXPECT_EQ(dlg->coordList()->GetItemCount(), 0);
    // The leftover points are not cleared away by the insert. They keep their old id and are
    // simply never matched by the new VSP.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM vspcoords WHERE vsp_id=4")), QStringLiteral("2"));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM ppLinkVSP WHERE avsp_id=7")), QStringLiteral("0"));
}

TEST_P(VspTest, DisplayPassesOverRowsWithoutAWellAndCancelRequestsNothing) {
    support::RecordingView view;
    app::Windows::setView(&view);
    int answer = platform::IDCANCEL;
    int asked = 0;
    // Stands in for the question about the projection. It captures answer and asked by reference,
    // so the test can change the reply between the two runs and count the questions.
    app::Windows::provide<app::ProjectionQuestionFields>(
        [&](QWidget*, app::ProjectionQuestionFields& fields) {
            ++asked;
            EXPECT_EQ(fields.objectName, QStringLiteral("W-1"));
            fields.choice = 0;
            return answer;
        });
    {
        auto w = openWindow();
        // W-1 lies in projection 1, so a current projection of 2 makes the question necessary.
        m_app->m_currentProjectionId = QStringLiteral("2");
        // V-1 and V-4 carry well 1 (EOV), V-3 none.
        selectOnly(*w, {"1", "3", "4"});
        w->OnDisplaySelected();
        // The first question is cancelled, and that ends the command: no second question for V-4,
        // no well requested, and the window stays open with a result of 0.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(view.requests().m_wellIdsToDisplay.empty());
        EXPECT_EQ(w->result(), 0);

        answer = platform::IDOK;
        w->OnDisplaySelected();
        // V-1 and V-4 each add their well, so well 1 is requested twice. V-3 has none and is
        // passed over. The view is reloaded once in all, so the cancelled run did not reload it.
        EXPECT_EQ(view.requests().m_wellIdsToDisplay, (std::vector<std::int64_t>{1, 1}));
        EXPECT_EQ(view.reloads, 1);
    }
    app::Windows::setView(nullptr);
}

TEST_P(VspTest, TheRegisteredWindowKeepsItsFlag) {
    // Registration has to come before runModal, which is given only the kind of window and relies
    // on what was registered for it.
    wells::registerWells();
    m_ui.onModal<CTableVsps>([this](CTableVsps& w) {
        // The flag is 1 only while the window runs. It must be back at 0 after a cancel as well,
        // or the window would count as open from then on.
        EXPECT_EQ(m_app->m_vspOpen, 1);
        EXPECT_EQ(w.listedCount(), 4);
        return int(platform::IDCANCEL);
    });
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Vsps, nullptr), platform::IDCANCEL);
    EXPECT_EQ(m_app->m_vspOpen, 0);
}

// Runs the fixture's tests once for each of the two libraries. GetParam gives the library path,
// which is how a test can open a further connection through the same library.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(VspTest);

} // namespace
