#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>

class CSqliteDBRecordSet;
class CzelmorApp;

namespace lines {

// The names the processed-lines table shows behind a line's project and acquired-line references.
// Filled from one query of all projects and one of all acquired lines, it answers from hashes; for a
// table it was not filled with, or a key that is not a plain integer, it asks the database per key
// through CzelmorApp::SelectValue, which gives the same answer.
class LineReferenceNames {
public:
    explicit LineReferenceNames(CzelmorApp& app) : m_app(app) {}

    // Rows of "SELECT rowid,project,projectnumber2 FROM projects".
    void setProjects(const CSqliteDBRecordSet& set);
    // Rows of "SELECT rowid,line FROM alines".
    void setAlines(const CSqliteDBRecordSet& set);
    // The acquired lines could not be read: their names stay empty without asking per key.
    void setAlinesUnavailable();
    // Forgets both tables: every look-up asks the database again.
    void clear();
    bool hasProjects() const { return m_projectsLoaded; }
    bool hasAlines() const { return m_alinesLoaded; }

    // "project" and "projectnumber2" of the project whose rowid is key; empty for an empty key or
    // no such project.
    QString projectName(const QString& key);
    QString projectNumber(const QString& key);
    // "line" of the acquired line whose rowid is key.
    QString alineName(const QString& key);

    // The value of a key written the way the engine writes an integer ("0", "-12", no leading zeros
    // or blanks); nothing for any other text.
    static std::optional<qint64> plainInteger(QStringView key);

private:
    CzelmorApp& m_app;
    QHash<qint64, std::pair<QString, QString>> m_projects;
    QHash<qint64, QString> m_alines;
    bool m_projectsLoaded = false;
    bool m_alinesLoaded = false;
};

} // namespace lines
