#pragma once

#include "mapview/ViewState.h"

#include <QString>

#include <functional>

class CSqliteDB;

namespace mapview {

// The text report of what the map shows: the drawn processed lines with their projects and clients, the
// 3D projects with their ranges and drawn inlines and crosslines, wells, the frame and what lies in it,
// 3D SPS projects, acquired lines, upholes and permits.
class DisplayedObjectsReport {
public:
    using NameOf = std::function<QString(const QString& id)>;

    // clientName and countryName turn a client_id or country_id cell into its name.
    DisplayedObjectsReport(const ViewState& state, CSqliteDB& db, NameOf clientName, NameOf countryName);

    // Writes the eight sections in order through out. A failing query ends the report where it stands and
    // gives "statement\nengine text"; empty when every section was written.
    QString write(const std::function<void(const QString&)>& out);

    static constexpr const char* kLineQuery = "SELECT rowid,* FROM lines WHERE rowid=?";
    static constexpr const char* kAlineQuery = "SELECT rowid,* FROM alines WHERE rowid=?";

private:
    QString writeCdpLines();
    void writeProjects3D();
    void writeWells();
    void writeFrame();
    void writeSpsProjects3D();
    QString writeSpsLines();
    void writeUpholesAndPermits();

    const ViewState& m_state;
    CSqliteDB& m_db;
    NameOf m_clientName;
    NameOf m_countryName;
    std::function<void(const QString&)> m_out;
};

// A project name with every blank written as '_'.
QString BlanksToUnderscores(const QString& name);

} // namespace mapview
