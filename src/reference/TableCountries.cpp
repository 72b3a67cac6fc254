/*
 * Lists the countries and lets the person add, change and delete them, with a menu command that
 * converts a DXF coastline. OnInsert and OnUpdate load the member strings and call EditRow, which
 * takes an empty m_rowid for a new country. An insert goes on to the projection editor, which gets
 * the name EditRow left in m_name. OnDelete gathers three counts, asks one or two questions from
 * them and returns the matching statements to reference::AskAndDeleteReference.
 */
#include "reference/TableCountries.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "reference/EditCountry.h"
#include "reference/EditProjection.h"
#include "reference/GeoCommands.h"
#include "reference/ReferenceDelete.h"
#include "reference/StatementChain.h"

#include <QMenu>

using platform::ui;

namespace {

reference::ReferenceFamily countriesFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableCountries::IDD;
    f.menuId = CTableCountries::IDR_MENU;
    f.listId = CTableCountries::IDC_LIST;
    // Both indices mean the country column of countriesSpec.
    f.fillSortColumn = 1;
    f.fillMarkedColumn = 1;
    return f;
}

controls::TableSpec countriesSpec() {
    // The last list gives, for each column in turn, its position in the query's result: rowid from
    // 0, country from 2, code from 3.
    return reference::ReferenceTableSpec(QStringLiteral("countries"),
                                         {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                          {QStringLiteral("country"), LVCFMT_LEFT, 180, LCX_COL_TEXT},
                                          {QStringLiteral("code"), LVCFMT_LEFT, 60, LCX_COL_TEXT}},
                                         {0, 2, 3});
}

} // namespace

CTableCountries::CTableCountries(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, countriesFamily(), countriesSpec(), parent) {
    // The coastline conversion needs no edit right.
    QMenu* geography = addMenu(QStringLiteral("Geography"));
    // The command is added first and its handler attached under the same id.
    addCommand(geography, ID_GEOGRAPHY_DXFTORIVERS, QStringLiteral("Convert DXF to rivers"));
    setCommandHandler(ID_GEOGRAPHY_DXFTORIVERS, [this] { ConvertDxfCoastline(); });
}

void CTableCountries::ConvertDxfCoastline() {
    reference::ConvertDxfToPointList(m_app, this, reference::PointList::Coastline,
                                     QStringLiteral("coordinates.txt"));
}

QString CTableCountries::FilledTitle() const {
    return QStringLiteral("List of countries (%1 countries)").arg(listedCount());
}

void CTableCountries::OnInsert() {
    // An empty m_rowid marks the country as new for EditRow.
    m_rowid.clear();
    m_name.clear();
    m_countryCode.clear();
    EditRow(QStringLiteral("Insert new country"));
    // Whatever the editor did, the first projection system of the new country is asked for.
    CEditProjection projection(m_app, this);
    // If a country was added, EditRow has put its name in m_name by now. If not, m_name is still
    // empty and the projection editor opens without a country name.
    projection.m_countryName = m_name;
    ui().runModal(projection);
}

void CTableCountries::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) return;
    m_name = cellText(row, 1);
    m_countryCode = cellText(row, 2);
    m_rowid = cellText(row, 0);
    EditRow(QStringLiteral("Update country"));
}

void CTableCountries::EditRow(const QString& caption) {
    CEditCountry dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_name = m_name;
    dlg.m_countryCode = m_countryCode;
    dlg.m_rowid = m_rowid;
    // Only an existing country has a stored row to read; on failure the list is filled again, so a
    // country that is gone leaves it.
    if (!m_rowid.isEmpty() && !dlg.ReadStored()) {
        // The editor shows the country as the file holds it; a row another program deleted is not edited.
        ui().messageBox(reference::NotReadMessage(*m_app.m_mainDb, listedAt(), dlg.m_stored,
                                                  QStringLiteral("Country %1").arg(m_name)));
        FillList();
        return;
    }
    const int code = ui().runModal(dlg);
    if (code != platform::IDOK && !m_rowid.isEmpty()) {
        // An edit refused or no longer possible: the list shows what the file holds.
        FillList();
        // Reselected by rowid, as the name in the file may differ from the one listed before.
        selectOnly(findRow(0, m_rowid));
        return;
    }
    // A cancelled insert ends here, and so does an OK with m_changed at 0: the list, the selection
    // and m_name stay as they are.
    if (code != platform::IDOK || dlg.m_changed == 0) return;
    // Has to be set before returning, because OnInsert passes it on to the projection editor.
    m_name = dlg.m_name;
    FillList();
    // Looked up by name, which serves both cases: a new country's rowid is not known here.
    selectOnly(findRow(1, m_name));
}

void CTableCountries::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    m_name = cellText(row, 1);
    CSqliteDB& db = *m_app.m_mainDb;
    // The systems, the projects and every row referring to the country, as the questions state them: counted
    // before the questions and again inside the delete.
    const reference::ReferenceCounts counts = [&]() -> platform::Result<std::vector<std::int64_t>> {
        using Counts = platform::Result<std::vector<std::int64_t>>;
        // The order matters, as ask reads the figures by position: 0 the projection systems, 1 the
        // projects, 2 every row that refers to the country.
        std::vector<std::int64_t> figures;
        for (const QString& sql : {QStringLiteral("SELECT count() FROM projections WHERE country_id=?"),
                                   QStringLiteral("SELECT count() FROM projects WHERE country_id=?")}) {
            Statement count(db, sql);
            if (count.ok()) count.bindAll({rowid});
            // A count query gives exactly one row, so any other result of step is a failure. It
            // ends the counting with the statement and the engine's text, and no question is built
            // from part of the figures.
            if (!count.ok() || count.step() != db::SQLITE_ROW)
                return Counts::failure(QStringLiteral("%1\n%2").arg(sql, count.errorText()));
            figures.push_back(count.columnInt64(0));
        }
        // This figure takes in the projection systems as well, which is why ask subtracts them
        // again.
        const platform::Result<std::int64_t> users =
            db::CountReferences(db, QStringLiteral("countries"), rowid.toLongLong());
        if (!users) return Counts::failure(users.message());
        figures.push_back(users.value());
        return figures;
    };
    const reference::ReferenceQuestion ask = [&](const std::vector<std::int64_t>& asked,
                                                 const QString& changed) -> std::optional<QStringList> {
        const std::int64_t systems = asked[0];
        const std::int64_t projects = asked[1];
        // Both questions come before anything is deleted, so a No to the second keeps the systems too.
        bool deleteSystems = false;
        // A No here does not end the delete: it keeps the systems out of the statements, and the
        // question about the country itself still follows.
        if (systems > 0)
            deleteSystems =
                ui().messageBox(
                    changed +
                        QStringLiteral(
                            "%1 country is referenced in %2 projections.\nDo you really want to delete it?")
                            .arg(m_name, QString::number(systems)),
                    QString(), platform::MB_YESNO) == platform::IDYES;
        // Clients, lines, wells and the other tables keep the country's id too: every row besides the systems
        // (asked about above) is counted.
        const std::int64_t others = asked[2] - systems;
        // The widest figure that applies picks the wording. With asked at 2, 3, 10 there are 8
        // other rows, more than the 3 projects, so the question says 8 rows. With 2, 3, 5 the
        // other rows are just the 3 projects, so it says 3 projects. With 2, 0, 2 nothing else
        // refers to the country and the plain question stays.
        QString question = QStringLiteral("Do you really want to delete country %1 '%2'?").arg(m_name, rowid);
        if (others > projects)
            question =
                QStringLiteral("%1 country is referenced in %2 rows.\nDo you really want to delete it?")
                    .arg(m_name, QString::number(others));
        else if (projects > 0)
            question =
                QStringLiteral("%1 country is referenced in %2 projects.\nDo you really want to delete it?")
                    .arg(m_name, QString::number(projects));
        // changed is shown once: the systems question, when there was one, has already carried it.
        if (systems == 0) question = changed + question;
        // A No here drops the whole delete, even after a Yes to the systems.
        if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return std::nullopt;
        QStringList statements;
        // The systems go before their country, and each statement has one placeholder, for the
        // country's rowid.
        if (deleteSystems) statements.append(QStringLiteral("DELETE FROM projections WHERE country_id=?"));
        statements.append(QStringLiteral("DELETE FROM countries WHERE rowid=?"));
        return statements;
    };
    // listedRow pairs the rowid with the name listed, so that another country stored under the
    // same id since then is not mistaken for this one.
    FinishDelete(row, reference::AskAndDeleteReference(
                          db, counts, ask, QStringLiteral("countries"),
                          listedRow(rowid.toLongLong(), {{QStringLiteral("country"), m_name}},
                                    QStringLiteral("Country %1 (%2)").arg(m_name, rowid)),
                          db::DeletedByAnotherUserMessage(QStringLiteral("Country %1").arg(m_name)),
                          [](const QString& text) { ui().messageBox(text); }));
}

#include "moc_TableCountries.cpp"
