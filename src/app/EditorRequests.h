#pragma once

#include <QString>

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

} // namespace app
