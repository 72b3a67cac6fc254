/*
 * Lists the clients and lets the person add, change and delete them. OnInsert and OnUpdate load
 * the member strings and call EditRow, which tells the two cases apart by whether m_rowid is
 * empty. After an update run the list is filled again and the row reselected. OnDelete counts the
 * rows that refer to the client, builds the question from that count and leaves the deletion
 * itself to reference::AskAndDeleteReference.
 */
#include "reference/TableClients.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "reference/EditClient.h"
#include "reference/ReferenceDelete.h"

using platform::ui;

namespace {

const QString kTitleWord = QStringLiteral("Clients");

reference::ReferenceFamily clientsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableClients::IDD;
    f.templateTitle = kTitleWord;
    f.menuId = CTableClients::IDR_MENU;
    f.listId = CTableClients::IDC_LIST;
    // Both indices mean the client column of clientsSpec.
    f.fillSortColumn = 1;
    f.fillMarkedColumn = 1;
    return f;
}

// A client's cells: its country by name from the countries cache.
class ClientRowBuilder : public controls::TableRowBuilder {
public:
    explicit ClientRowBuilder(CzelmorApp& app) : m_app(app) {}
    // Pushes one cell per column of clientsSpec, in that order: rowid, client, short, country. The
    // set is read by position, so a change to either order has to be made here too.
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        cells.push_back(set.cell(row, 0).toString());
        cells.push_back(set.cell(row, 2).toString());
        cells.push_back(set.cell(row, 3).toString());
        cells.push_back(m_app.GetCountryName(set.cell(row, 5).toString()));
    }

private:
    CzelmorApp& m_app;
};

controls::TableSpec clientsSpec(CzelmorApp& app) {
    controls::TableSpec s =
        reference::ReferenceTableSpec(QStringLiteral("clients"),
                                      {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                       {QStringLiteral("client"), LVCFMT_LEFT, 180, LCX_COL_TEXT},
                                       {QStringLiteral("short"), LVCFMT_LEFT, 60, LCX_COL_TEXT},
                                       {QStringLiteral("country"), LVCFMT_LEFT, 140, LCX_COL_TEXT}},
                                      {});
    // The callback keeps a reference to app, so app must outlive the spec; each call makes a new
    // builder owned by the caller.
    s.rowBuilder = [&app](CSqliteDB&) {
        return std::unique_ptr<controls::TableRowBuilder>(new ClientRowBuilder(app));
    };
    return s;
}

} // namespace

CTableClients::CTableClients(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, clientsFamily(), clientsSpec(app), parent) {}

// With 12 clients listed the title reads "Clients (12)".
QString CTableClients::FilledTitle() const {
    return QStringLiteral("%1 (%2)").arg(kTitleWord, QString::number(listedCount()));
}

void CTableClients::OnInsert() {
    // The empty m_rowid is what makes EditRow treat the client as new; the other fields are
    // emptied so that nothing from an earlier update shows.
    m_rowid.clear();
    m_name.clear();
    m_shortName.clear();
    m_countryName.clear();
    m_countryId.clear();
    EditRow(QStringLiteral("Insert new client"));
}

void CTableClients::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) return;
    m_rowid = cellText(row, 0);
    m_name = cellText(row, 1);
    m_shortName = cellText(row, 2);
    m_countryName = cellText(row, 3);
    // The list holds the country's name, not its id, so the id is looked up from the name.
    m_countryId = m_app.GetCountryId(m_countryName);
    EditRow(QStringLiteral("Update client"));
}

void CTableClients::EditRow(const QString& caption) {
    // Without the right to edit, neither an insert nor an update opens the editor.
    if (m_app.m_mayEdit == 0) return;
    CEditClient dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_rowid = m_rowid;
    dlg.m_name = m_name;
    dlg.m_shortName = m_shortName;
    dlg.m_countryName = m_countryName;
    // A new client has no stored row to read, so only an update goes through ReadStored.
    if (!m_rowid.isEmpty() && !dlg.ReadStored()) {
        // The editor shows the client as the file holds it; a row another program deleted is not edited.
        ui().messageBox(reference::NotReadMessage(*m_app.m_mainDb, listedAt(), dlg.m_stored,
                                                  QStringLiteral("Client %1").arg(m_name)));
        // Filling again drops the client that is gone from the list.
        FillList();
        return;
    }
    const int code = ui().runModal(dlg);
    if (!m_rowid.isEmpty()) {
        // Written or not, the list shows what the file holds.
        FillList();
        // Found by rowid, since the edit may have changed the name.
        selectOnly(findRow(0, m_rowid));
        return;
    }
    // A cancelled insert leaves the list and its selection as they were.
    if (code != platform::IDOK) return;
    FillList();
    // The rowid of the new client is not known here, so it is looked for by name in column 1.
    selectOnly(findRow(1, dlg.m_name));
}

void CTableClients::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    const QString name = cellText(row, 1);
    CSqliteDB& db = *m_app.m_mainDb;
    // The projects and lines of the client keep its id: the person is told how many before answering, and
    // they are counted again inside the delete.
    const reference::ReferenceCounts counts =
        reference::RowsReferringTo(db, QStringLiteral("clients"), rowid.toLongLong());
    const reference::ReferenceQuestion ask = [&](const std::vector<std::int64_t>& asked,
                                                 const QString& changed) -> std::optional<QStringList> {
        // The figure is taken from asked and not from counts, so that the question can be put
        // again with a new count. asked must hold at least one figure, as front has no meaning on
        // an empty vector.
        const std::int64_t users = asked.front();
        // changed goes in front of either wording. With 3 referring rows the person reads
        // "referenced in 3 rows"; with 0 the plain question with name and rowid.
        const QString question =
            changed +
            (users > 0
                 ? QStringLiteral("%1 client is referenced in %2 rows.\nStill want to delete it?")
                       .arg(name, QString::number(users))
                 : QStringLiteral("Do you really want to delete client %1 (%2) client?").arg(name, rowid));
        // An empty optional tells the caller that the person said No; a list of statements means
        // Yes.
        if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return std::nullopt;
        return QStringList{QStringLiteral("DELETE FROM clients WHERE rowid=?")};
    };
    // listedRow pairs the rowid with the client name the list shows, so that a different client
    // stored under the same id since the listing is not taken for this one.
    FinishDelete(row, reference::AskAndDeleteReference(
                          db, counts, ask, QStringLiteral("clients"),
                          listedRow(rowid.toLongLong(), {{QStringLiteral("client"), name}},
                                    QStringLiteral("Client %1 (%2)").arg(name, rowid)),
                          db::DeletedByAnotherUserMessage(QStringLiteral("Client %1").arg(name)),
                          [](const QString& text) { ui().messageBox(text); }));
}

#include "moc_TableClients.cpp"
