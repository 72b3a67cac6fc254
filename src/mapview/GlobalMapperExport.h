#pragma once

#include "mapview/ViewState.h"
#include "platform/Result.h"

#include <QString>

class QIODevice;

namespace mapview {

// How the point numbers of 2D points are annotated: none, at the first and last points of each line, or
// also at each n-th point.
enum GlobalMapperAnnotation : int {
    GM_ANNOTATE_NONE = 0,
    GM_ANNOTATE_ENDS = 1,
    GM_ANNOTATE_EACH_N = 2,
};

struct GlobalMapperOptions {
    int receiverChoice = GM_ANNOTATE_ENDS;
    int receiverStep = 10;
    int sourceChoice = GM_ANNOTATE_NONE;
    int sourceStep = 10;
};

// The point files that Global Mapper reads: the shown receivers (2D, 3D) and wells in one file, the shown
// sources (2D, 3D) in another, a row per point with easting, northing and 1.00 in metres, 2D rows with
// their point number where the annotation choice asks for it. Windows-1250 text with CR LF line ends.
class GlobalMapperExport {
public:
    static constexpr const char* kOpenError = "%1 file open error!\n%2";
    static constexpr const char* kWriteError = "%1 file write error!\n%2";
    static constexpr const char* kCreated = "%1\n%2\nfiles are created.";

    GlobalMapperExport(const ViewState& state, const GlobalMapperOptions& options);

    // The rows of each file; false when the device refused a write.
    bool writeReceivers(QIODevice& device) const;
    bool writeSources(QIODevice& device) const;

    // The two paths in the working directory for the output name, which is first made a plain file name.
    static QString ReceiversPath(const QString& workingDirectory, const QString& outputName);
    static QString SourcesPath(const QString& workingDirectory, const QString& outputName);
    // The typed name without any folder part or characters that cannot stand in a file name.
    static QString PlainName(const QString& outputName);

    // Writes both files whole, or neither: each old file stays as it was when anything fails. Fails with
    // the open message (path and the system's reason), or with the path and reason of a failed write.
    platform::Status writeFiles(const QString& receiversPath, const QString& sourcesPath) const;

private:
    const ViewState& m_state;
    GlobalMapperOptions m_options;
};

} // namespace mapview
