/*
 * Keeps one process-wide table from kind id to the functions that make a kind and its page, and
 * holds the fixed orders for going through the kinds. Register fills the table, Find looks an
 * entry up and Reset empties it.
 */
#include "export/DxfKind.h"

#include <map>

namespace mapexport {

namespace {

std::map<DxfKindId, DxfKindEntry>& registry() {
    // Built on the first call, so a Register that runs while another file's statics are
    // initialised still finds a ready map.
    static std::map<DxfKindId, DxfKindEntry> entries;
    return entries;
}

} // namespace

void DxfKinds::Register(DxfKindId id, DxfKindEntry entry) {
    // A second registration under the same id replaces the first.
    registry()[id] = std::move(entry);
}

const DxfKindEntry* DxfKinds::Find(DxfKindId id) {
    const auto it = registry().find(id);
    // Map nodes don't move, so the pointer outlives later registrations, until Reset.
    return it == registry().end() ? nullptr : &it->second;
}

void DxfKinds::Reset() {
    registry().clear();
}

const std::vector<DxfKindId>& DxfKinds::TabOrder() {
    static const std::vector<DxfKindId> order = {DxfKindId::Cdp2D,  DxfKindId::Sps2D, DxfKindId::Cdp3D,
                                                 DxfKindId::Sps3D,  DxfKindId::Wells, DxfKindId::Upholes,
                                                 DxfKindId::Permits};
    return order;
}

const std::vector<DxfKindId>& DxfKinds::WriterOrder() {
    static const std::vector<DxfKindId> order = {DxfKindId::Cdp2D,  DxfKindId::Sps2D, DxfKindId::Sps3D,
                                                 DxfKindId::Cdp3D,  DxfKindId::Wells, DxfKindId::Upholes,
                                                 DxfKindId::Permits};
    return order;
}

const std::vector<DxfKindId>& DxfKinds::LayerOrder() {
    static const std::vector<DxfKindId> order = {DxfKindId::Cdp2D,  DxfKindId::Sps2D,   DxfKindId::Sps3D,
                                                 DxfKindId::Cdp3D,  DxfKindId::Permits, DxfKindId::Wells,
                                                 DxfKindId::Upholes};
    return order;
}

} // namespace mapexport
