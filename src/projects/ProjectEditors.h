#pragma once

#include "projects/ProjectFields.h"

#include <QChar>
#include <QString>

#include <functional>

class CzelmorApp;
class QWidget;

namespace projects {

// The editors of processing projects, chosen by the first character of the type code: each editor
// registers here, and the projects window finds the one a row needs. The other-type editor serves every
// code without an editor of its own and Insert.
class ProjectEditors {
public:
    // Runs an editor on fields (its values handed back after IDOK); gives the end code.
    using Editor = std::function<int(QWidget* parent, CzelmorApp& app, ProjectFields& fields)>;

    struct Entry {
        Editor run;
        // The projects window hides while the editor runs (the editor may end the chain of windows).
        bool hidesWindow = false;
    };

    // The editor of the codes beginning with first ('2', '3', 'V'); an empty editor forgets it.
    static void provide(QChar first, Editor editor, bool hidesWindow = false);
    // The editor of every other code, and of a new project (whose row exists, empty, with fields.rowid
    // and the preset fields.runningNumber): it writes the row itself when confirmed.
    static void provideOther(Editor editor);

    // The editor for a type code, or nullptr when none is registered for it.
    static const Entry* forTypeCode(const QString& typeCode);
    static const Entry* forInsert();

    // Forgets every editor (tests).
    static void reset();
};

} // namespace projects
