#include "projects/ProjectEditors.h"

#include <map>

namespace projects {

namespace {

struct Registry {
    std::map<char16_t, ProjectEditors::Entry> byFirst;
    ProjectEditors::Entry other;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void ProjectEditors::provide(QChar first, Editor editor, bool hidesWindow) {
    if (editor)
        registry().byFirst[first.unicode()] = Entry{std::move(editor), hidesWindow};
    else
        registry().byFirst.erase(first.unicode());
}

void ProjectEditors::provideOther(Editor editor) {
    registry().other = Entry{std::move(editor), false};
}

const ProjectEditors::Entry* ProjectEditors::forTypeCode(const QString& typeCode) {
    Registry& r = registry();
    if (!typeCode.isEmpty()) {
        // A code whose first character has an editor of its own never falls back to the other-type
        // editor, which would save the project as another kind.
        const auto it = r.byFirst.find(typeCode.at(0).unicode());
        if (it != r.byFirst.end()) return &it->second;
        const char16_t c = typeCode.at(0).unicode();
        if (c == u'2' || c == u'3' || c == u'V') return nullptr;
    }
    return r.other.run ? &r.other : nullptr;
}

const ProjectEditors::Entry* ProjectEditors::forInsert() {
    Registry& r = registry();
    return r.other.run ? &r.other : nullptr;
}

void ProjectEditors::reset() {
    registry() = Registry{};
}

} // namespace projects
