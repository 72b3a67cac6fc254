// The line editor's commands on its acquired line: the SPS files and tables, and the map's profiles.
#include "lines/EditLine.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"

using platform::ui;

namespace {

const QString kNoAline = QStringLiteral("No acquired line belongs to the processed line!");
// The source table's own spelling.
const QString kNoAlineSources = QStringLiteral("No acquired line belong to the processed line!");

// False without a view as well as with one that cannot load profiles, so callers need no null test
// of their own.
bool viewShowsProfiles() {
    const app::View* view = app::Windows::view();
    return view && view->canLoad(app::ObjectKind::Profiles);
}

} // namespace

// Windows are looked up by the type of the fields they take, and one record-table window serves
// three commands. The tests run once, here, so windows and view must be registered before the
// editor installs its handlers.
void CEditLine::installSpsCommands() {
    // The SPS windows and the profiles live above this folder: without them the commands stay greyed.
    if (app::Windows::has<app::SpsExportFields>()) m_handlers[ID_SPS_CREATE] = [this] { OnCreateSpsFiles(); };
    if (app::Windows::has<app::SpsRecordTableFields>()) {
        m_handlers[ID_SPS_RECEIVERS] = [this] { OnReceiverTable(); };
        m_handlers[ID_SPS_SOURCES] = [this] { OnSourceTable(); };
        m_handlers[ID_SPS_RELATIONS] = [this] { OnRelationTable(); };
    }
    if (viewShowsProfiles()) {
        m_handlers[ID_DISPLAY_ELEVATION] = [this] { OnDisplayElevation(); };
        m_handlers[ID_DISPLAY_SPREAD] = [this] { OnDisplaySpread(); };
    }
}

// Gives the link as a number or says the caller's message. Empty text and text such as "12a" both
// fail the conversion, so one test covers a missing and an unreadable link. Callers just return on
// nothing, as the person has already been told.
std::optional<std::int64_t> CEditLine::acquiredLineRowid(const QString& message) const {
    bool isRowid = false;
    const std::int64_t rowid = m_alineId.trimmed().toLongLong(&isRowid);
    // A link that names no rowid has no SPS data to show.
    if (!isRowid) {
        ui().messageBox(message);
        return std::nullopt;
    }
    return rowid;
}

void CEditLine::OnCreateSpsFiles() {
    const auto rowid = acquiredLineRowid(kNoAline);
    if (!rowid) return;
    app::SpsExportFields fields;
    fields.items.push_back(app::SpsExportFields::Item::line(m_alineName, *rowid));
    fields.offerConversion = 1;
    app::Windows::run<app::SpsExportFields>(this, fields);
}

// Shared by the three table commands. For relations the table name is ignored and the field keeps
// its default; for receivers and sources it picks the table. The line is passed as 2D, with empty
// project and swath names.
void CEditLine::openSpsRecordTable(bool relations, const QString& table, const QString& message) {
    const auto rowid = acquiredLineRowid(message);
    if (!rowid) return;
    app::SpsRecordTableFields fields;
    fields.kind = relations ? app::SpsRecordTableFields::Kind::Relations
                            : app::SpsRecordTableFields::Kind::PointRecords;
    fields.dimension = QStringLiteral("2D");
    if (!relations) fields.table = table;
    fields.aprojectId = QStringLiteral("0");
    fields.id = *rowid;
    fields.lineName = m_alineName;
    fields.projectName.clear();
    fields.swathName.clear();
    app::Windows::run<app::SpsRecordTableFields>(this, fields);
}

void CEditLine::OnReceiverTable() {
    openSpsRecordTable(false, QStringLiteral("receivers"), kNoAline);
}

void CEditLine::OnSourceTable() {
    openSpsRecordTable(false, QStringLiteral("sources"), kNoAlineSources);
}

void CEditLine::OnRelationTable() {
    openSpsRecordTable(true, QString(), kNoAline);
}

void CEditLine::OnDisplayElevation() {
    const auto rowid = acquiredLineRowid(kNoAline);
    if (!rowid) return;
    // The view is asked for again because the handler was installed earlier, when the editor was
    // set up.
    app::View* view = app::Windows::view();
    if (!view) return;
    // Both flags are cleared before the view draws, and the editor then ends whatever the drawing
    // did. The map searches differ: they clear the flag and end only after a successful reload.
    m_app.m_reshowParent = 0;
    m_app.m_reshowParent2 = 0;
    view->DisplayElevations(*rowid);
    done(platform::IDOK);
}

// Follows the same order as the elevation display: link, view, flags, drawing, end. A missing link
// or view returns before the flags are touched, so the editor stays open unchanged.
void CEditLine::OnDisplaySpread() {
    const auto rowid = acquiredLineRowid(kNoAline);
    if (!rowid) return;
    app::View* view = app::Windows::view();
    if (!view) return;
    m_app.m_reshowParent = 0;
    m_app.m_reshowParent2 = 0;
    view->DisplaySpread(*rowid);
    done(platform::IDOK);
}
