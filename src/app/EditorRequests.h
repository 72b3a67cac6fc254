#pragma once

#include "db/ListedRow.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace app {

// What a caller hands the processed-line editor, and what it reads back after the run.
struct LineEditorFields {
    // in
    QString caption;
    QString rowid;
    QString countryName;
    QString clientName;
    QString projectionName;
    QString projectionId;
    QString cdpLengthText;
    // When the caller listed the line (a line gone since is another program's doing only where another
    // connection wrote the file since); not known counts as another program's.
    db::ListingMark listedAt;
    // out
    QString lineName;
    QString processorName;
    QString numberOfRecords;
    QString minGfp;
    QString maxGfp;
    QString gfpGap;
    QString gfpLength;
    QString cdpGap;
    QString firstCdp;
    QString lastCdp;
    QString cdpLength;
    QString processingTypeName;
    QString comment;
    // out, besides the in fields above, which hold the editor's last values after IDOK
    QString projectId;
    QString projectName;
    QString projectNumber;
    QString countryId;
    QString clientId;
    QString processorId;
    QString processingTypeId;
    QString year;
    QString stackedSegy;
    QString migratedSegy;
    QString alineId;
    QString alineName;
    // The gfp range as the row stores it (point numbers times 100); minGfp and maxGfp hold it as shown.
    std::int64_t minGfpStored = 0;
    std::int64_t maxGfpStored = 0;
};

// What a caller hands the picker of one acquired line among several of one name, and the choice it
// reads back after IDOK (nothing changes after IDCANCEL).
struct MoreAlinesFields {
    // in
    QString lineName;
    // out
    QString alineRowid;
};

// What a caller hands the regional-line editor, and what it reads back after the run.
struct RegionalLineEditorFields {
    // in
    QString caption;
    QString rowid;
    QString countryName;
    QString clientName;
    QString projectionName;
    QString projectionId;
    // When the caller listed the line, as for the processed-line editor.
    db::ListingMark listedAt;
    // out
    QString lineName;
    QString countryId;
    QString clientId;
    QString projectId;
    QString processorId;
    QString processingTypeId;
    QString cdpGap;
    QString firstCdp;
    QString lastCdp;
    QString year;
    QString comment;
    QString processorName;
    QString processingTypeName;
    QString cdpLength;
    QString projectName;
    QString countryNameOut;
    QString clientNameOut;
    // The projection the editor ends with (it writes this id).
    QString resultProjectionId;
    QString resultProjectionName;
};

// The imports that add processed lines to a project: a line-name list or CDP-coordinate files. An empty
// project rowid runs the import in free mode.
struct LineImportFields {
    QString title;
    QString projectRowid;
};
struct LineNameImportFields : LineImportFields {};
struct CdpImportFields : LineImportFields {};

// What the projection check hands the question about an object in another projection system, and the
// answer it reads back after OK: 0 display all, 1 only the displayed projection, 2 this one and ask
// again, 3 skip this one.
struct ProjectionQuestionFields {
    QString objectProjection;
    QString displayedProjection;
    QString objectName;
    int choice = 1;
};

// What a window hands the SPS export: the acquired 2D lines or 3D swaths whose R, S and X files one run
// writes in order (one folder and version question for the whole run), and what it reads back.
struct SpsExportFields {
    // One acquired 2D line, or one swath of a 3D acquisition project.
    struct Item {
        bool swath = false;
        QString lineName;
        std::int64_t lineRowid = 0;
        QString projectName;
        std::int64_t projectRowid = 0;
        QString swathName;
        std::int64_t swathRowid = 0;

        static Item line(const QString& name, std::int64_t rowid) {
            Item item;
            item.lineName = name;
            item.lineRowid = rowid;
            return item;
        }
        static Item ofSwath(const QString& projectName, std::int64_t projectRowid, const QString& swathName,
                            std::int64_t swathRowid) {
            Item item;
            item.swath = true;
            item.projectName = projectName;
            item.projectRowid = projectRowid;
            item.swathName = swathName;
            item.swathRowid = swathRowid;
            return item;
        }
    };
    // in
    std::vector<Item> items;
    // Non-zero lets a run over Lambert-zone data offer the output-zone choice.
    int offerConversion = 0;
    QString progressTitle = QStringLiteral("Creating SPS files...");
    // The upper end of the progress bar, stepped once per item; 0 gives the number of items.
    int progressRange = 0;
    // out
    int written = 0;
    bool cancelled = false;
};

// What a window hands the SPS record windows: the receivers, sources or relations of one acquired 2D
// line (dimension "2D", aprojectId "0", id the line's rowid) or of one swath (dimension "3D", aprojectId
// the project's rowid, id the swath's rowid), and the names their titles show.
struct SpsRecordTableFields {
    enum class Kind { PointRecords, Relations };
    Kind kind = Kind::PointRecords;
    QString dimension = QStringLiteral("2D");
    // "receivers" or "sources" (point records only).
    QString table = QStringLiteral("receivers");
    std::int64_t id = 0;
    QString aprojectId = QStringLiteral("0");
    QString lineName;
    QString projectName;
    QString swathName;
};

// What a window hands the 2D SPS import: SPS-only mode (acquired lines only) or processed-line mode, in
// which the import also creates the processed lines of the same names and links the SPS to them; the
// project new processed lines belong to (an empty rowid for none) with its references; the window title
// shown after each file pick.
struct SpsImport2DFields {
    int spsOnly = 0;
    QString projectId;
    QString projectName;
    QString countryId;
    QString countryName;
    QString clientId;
    QString clientName;
    QString projectionId;
    QString projectionName;
    QString m_titleAfterPick;
};

} // namespace app
