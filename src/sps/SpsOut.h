#pragma once

#include <QString>

#include <cstdint>

class CSqliteDB;
class CzelmorApp;
class QWidget;

// Writes the R, S and X files of one acquired 2D line or one 3D swath per call; the first call of a run
// asks for the folder and the layout, later calls reuse the answers the application keeps.
class CSpsOut {
public:
    enum class Result { Written, Failed, Cancelled };

    explicit CSpsOut(CzelmorApp& app, QWidget* parent = nullptr);

    // Set by the caller before each call: the 2D members, or the 3D members.
    QString m_lineName;
    QString m_lineId;
    QString m_projectName;
    QString m_aprojectId;
    QString m_swathName;
    QString m_swathId;
    QString m_id;
    int m_fileCount = 0;
    int m_fileIndex = 0;
    int m_offerConversion = 0;
    QString m_creatorText;
    int m_versionIndex = 0;
    int m_sourceZone = 0;
    int m_outputZone = 0;
    QString m_receiverFile;
    QString m_sourceFile;
    QString m_relationFile;
    QString m_sql;
    CSqliteDB* m_connection = nullptr;
    // The projection name of the line or project found by the call.
    QString m_projectionName;
    // The time of the creation notes; 0 takes the clock at each call.
    std::int64_t m_unixTime = 0;

    // Written when all three files were written; Cancelled when the first dialog of the run was cancelled,
    // which ends the run.
    Result CreateFiles();
    // The path itself when no file of that name exists, else the first free "name(n).ext", n from 0.
    static QString MakeUniqueFileName(const QString& path);
    // 1 when the smallest and largest values of the line or swath fit the old layout; otherwise the
    // misfit (or the failed query) is shown and 0.
    int FitsOldLayout();

private:
    // The projection's zone index of the line or project; false after a failed query (shown).
    bool findSourceZone();

    CzelmorApp& m_app;
    QWidget* m_parent;
    // The run's dialog asked for an output zone, so coordinates are converted into it.
    bool m_convert = false;
    // The run's dialog was answered by this object.
    bool m_asked = false;
};

// 1 when value has at most width characters; otherwise shows "%s=%s > %d\nSPS version number changed to
// 2.1!!" and gives 0.
int FitsSpsFieldWidth(const QString& value, int width, const QString& field);
