#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;

namespace projects {

// One project of the naturalia listing, as its row in the projects list shows it.
struct NaturaliaProject {
    QString rowid;
    QString name;
    QString country;
    QString number;
    QString typeCode;
    QString start;
    QString finished;
};

// The production statistics ("naturalia") of processing projects as a plain-text listing: the projects
// grouped as 2D, 3D, VSP and other, with the line, record and length figures of the 2D projects and the
// grid figures of the 3D ones.
class ProjectsNaturalia {
public:
    enum Kind { Kind2D, Kind3D, KindVSP, KindOther, KindCount };

    explicit ProjectsNaturalia(CSqliteDB& db) : m_db(db) {}

    // The kind of a project by the first character of its type code.
    static Kind kindOf(const QString& typeCode);

    // The listing after its header. filterText, when not null, is written centred above the heading (the
    // list's filter, for a listing of every row). A failing query appends "sql\nerror" to messages and
    // leaves the figures of its projects out.
    QString ListNaturalia(const std::vector<NaturaliaProject>& projects, const QString& filterText,
                          QStringList& messages);

private:
    struct Figures2D {
        long long lines = 0;
        long long records = 0;
        long long gfpLength = 0;
        long long cdpLength = 0;
    };

    void ListNaturaliaGroup(const std::vector<int>& group, int count2D, QString& out, QStringList& messages);
    void WriteNaturalia2D(const std::vector<int>& group, int position, QString& out, QStringList& messages);
    void WriteNaturalia3D(const std::vector<int>& group, int position, int count2D, QString& out,
                          QStringList& messages);
    // Reads the figures of every project's lines in one pass; false when the query failed.
    bool load2D(QStringList& messages);

    CSqliteDB& m_db;
    const std::vector<NaturaliaProject>* m_projects = nullptr;
    int m_nameWidth = 0;
    int m_countryWidth = 0;
    bool m_loaded2D = false;
    bool m_failed2D = false;
    QHash<QString, Figures2D> m_figures2D;
};

} // namespace projects
