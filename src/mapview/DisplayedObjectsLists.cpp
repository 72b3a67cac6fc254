/*
 * Builds the entries of the combo boxes that list the view's objects and applies a choice back to
 * the draw flags. forEachCovered ties a combo id to its records and serves listing, testing and
 * switching alike, so these agree on which records belong to a list. An object's entry carries its
 * record's position in the whole display list as item data, and the entry at index 0 switches the
 * whole list through its all-on flag. After ChooseDisplayedObject the texts are out of date, and
 * ListsToRefillAfterChoice names the lists to build again. The show switches at the end are
 * separate flags in the same state.
 */
#include "mapview/DisplayedObjectsLists.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace mapview {

namespace {

// The header's two forms: the "switch on" one while the all-on flag is clear, else "switch off".
struct Header {
    int id;
    // The %1 in both forms takes the object count.
    const char* switchOn;
    const char* switchOff;
};
// An id without a row here gets no entries at all from DisplayedObjectsEntries, whatever its
// records are.
constexpr Header kHeaders[] = {
    {ID_COMBO_2DCDPPROJECTS, "switch on all %1 2D projects", "switch off all %1 2D projects"},
    {ID_COMBO_2DCDPLINES, "switch on all %1 CDP lines", "switch off all %1 CDP lines"},
    {ID_COMBO_2DPROJECTSFRAME, "switch on %1 2D projects", "switch off %1 2D projects"},
    {ID_COMBO_CDPLINESFRAME, "switch on all %1 CDP lines", "switch off all %1 CDP lines"},
    {ID_COMBO_2DSPSPROJECTS, "switch on all %1 2D projects", "switch off all %1 2D projects"},
    {ID_COMBO_2DSPSLINES, "switch on all %1 SPS lines", "switch off all %1 SPS lines"},
    {ID_COMBO_2DCONTOURES, "switch on %1 contoures", "switch off %1 contoures"},
    {ID_COMBO_3DCDPPROJECTS, "switch on %1 3D projects", "switch off %1 3D projects"},
    {ID_COMBO_POLIGONSFRAME, "switch on %1 3D projects frame ", "switch off %1 3D projects frame"},
    {ID_COMBO_3DSPSPROJECTS, "switch on %1 SPS projects", "switch off %1 SPS projects"},
    {ID_COMBO_3DSWATHES, "switch on %1 swathes", "switch off %1 swathes"},
    {ID_COMBO_3DCONTOURES, "switch on %1 contoures", "switch off %1 contoures"},
    {ID_COMBO_WELLS, "switch on %1 wells", "switch off %1 wells"},
    {ID_COMBO_WELLSFRAME, "switch on %1 wells", "switch off %1 wells"},
    {ID_COMBO_UPHOLES, "switch on %1 upholes", "switch off %1 upholes"},
};

// The pointer leads into the constant table, so it stays valid; null for an unknown id.
const Header* headerOf(int id) {
    for (const Header& h : kHeaders)
        if (h.id == id) return &h;
    return nullptr;
}

// Lists that stay empty, without a header, when they have nothing to list.
bool staysEmptyWhenNothingListed(int id) {
    // The ids not named here keep their header even with nothing below it, so an empty swathes
    // list still offers "switch on 0 swathes".
    return id == ID_COMBO_2DCDPPROJECTS || id == ID_COMBO_2DCDPLINES || id == ID_COMBO_2DPROJECTSFRAME ||
           id == ID_COMBO_CDPLINESFRAME || id == ID_COMBO_2DSPSPROJECTS || id == ID_COMBO_2DSPSLINES;
}

// A drawn line L1 reads "× - L1"; one not drawn has six spaces in front, five from the mark and
// one from here.
QString entry(bool drawn, const QString& text) {
    return DrawnMark(drawn) + QLatin1Char(' ') + text;
}

// Every record a list covers, by index: all of its kind on its side of the in-frame split.
// A visitor written for one kind of record is only called for lists of that kind.
template <typename List, typename Covered, typename Visit>
void forCovered(List& list, Covered covered, Visit& visit) {
    // forEachCovered names every kind of list in one switch, so each visitor is compiled against
    // all of them. This test drops the call where the record type does not fit. A mismatch is
    // therefore silent: a visitor with the wrong parameter type, or one that asks for a mutable
    // record of a const state, compiles and sees nothing.
    if constexpr (std::is_invocable_v<Visit&, decltype(list[0]), int>) {
        // The index counts uncovered records too: with frame values 1, 0 the only record outside
        // the frame is visited with index 1.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (covered(list[i])) visit(list[i], int(i));
    }
}

// Applies fn(record, index) to the records list comboId covers (all for lists without a split).
template <typename State, typename Fn> void forEachCovered(State& s, int comboId, Fn fn) {
    // State may be const or not, so the same switch serves reading and writing. The visitor must
    // not add or remove records, as the loop runs over the list itself.
    const auto all = [](const auto&) { return true; };
    switch (comboId) {
    case ID_COMBO_2DCDPPROJECTS:
        forCovered(
            s.vP2D, [](const MapProject2D& p) { return p.frame == 0; }, fn);
        break;
    case ID_COMBO_2DPROJECTSFRAME:
        forCovered(
            s.vP2D, [](const MapProject2D& p) { return p.frame != 0; }, fn);
        break;
    case ID_COMBO_2DCDPLINES:
        forCovered(
            s.vL, [](const MapLine2D& l) { return l.frame == 0; }, fn);
        break;
    case ID_COMBO_CDPLINESFRAME:
        forCovered(
            s.vL, [](const MapLine2D& l) { return l.frame != 0; }, fn);
        break;
    case ID_COMBO_2DSPSPROJECTS:
        forCovered(s.vP2DSPS, all, fn);
        break;
    case ID_COMBO_2DSPSLINES:
        forCovered(s.vAL, all, fn);
        break;
    case ID_COMBO_2DCONTOURES:
        forCovered(s.m_envelopeProjects2D, all, fn);
        break;
    case ID_COMBO_3DCDPPROJECTS:
        forCovered(
            s.m_projects3D, [](const MapProject3D& p) { return p.inFrame == 0; }, fn);
        break;
    case ID_COMBO_POLIGONSFRAME:
        forCovered(
            s.m_projects3D, [](const MapProject3D& p) { return p.inFrame != 0; }, fn);
        break;
    case ID_COMBO_3DSPSPROJECTS:
        forCovered(s.m_spsProjects3D, all, fn);
        break;
    case ID_COMBO_3DSWATHES:
        forCovered(s.m_swathes, all, fn);
        break;
    case ID_COMBO_3DCONTOURES:
        forCovered(s.m_envelopeProjects3D, all, fn);
        break;
    case ID_COMBO_WELLS:
        forCovered(
            s.m_wells, [](const MapWell& w) { return w.inFrame == 0; }, fn);
        break;
    case ID_COMBO_WELLSFRAME:
        forCovered(
            s.m_wells, [](const MapWell& w) { return w.inFrame != 0; }, fn);
        break;
    case ID_COMBO_UPHOLES:
        forCovered(s.m_upholes, all, fn);
        break;
    default:
        break;
    }
}

} // namespace

// The two marks differ in length, three characters against five, so code that wants the bare text
// cannot cut off a fixed number.
QString DrawnMark(bool drawn) {
    return drawn ? QStringLiteral("\u00d7 -") : QStringLiteral("     ");
}

namespace {

// The position in kDisplayedObjectsComboIds is also the position in m_comboAllSwitchedOn, so the
// order of the ids decides which flag belongs to which combo.
int flagIndex(int comboId) {
    const auto& ids = ViewState::kDisplayedObjectsComboIds;
    const auto it = std::find(ids.begin(), ids.end(), comboId);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

} // namespace

// The pointer leads into the state and is good only as long as the state lives. Null for an id
// without a flag.
int* AllSwitchedOnFlag(ViewState& state, int comboId) {
    const int i = flagIndex(comboId);
    return i < 0 ? nullptr : &state.m_comboAllSwitchedOn[std::size_t(i)];
}

// An id without a flag reads as not switched on.
bool AllSwitchedOn(const ViewState& state, int comboId) {
    const int i = flagIndex(comboId);
    return i >= 0 && state.m_comboAllSwitchedOn[std::size_t(i)] != 0;
}

// Works in two stages: first the object entries in record order, then the header in front of them,
// because the header's text needs the count. An unknown id gives an empty result.
std::vector<ComboEntry> DisplayedObjectsEntries(const ViewState& state, int comboId,
                                                const ListedCounts& listed) {
    std::vector<ComboEntry> entries;
    const Header* header = headerOf(comboId);
    if (!header) return entries;
    const ViewState& s = state;
    const auto add = [&entries](const QString& text, int index) {
        entries.push_back(ComboEntry{text, index});
    };

    switch (comboId) {
    case ID_COMBO_2DCDPPROJECTS:
        forEachCovered(s, comboId, [&](const MapProject2D& p, int i) {
            add(entry(p.draw != 0, QStringLiteral("%1-%2").arg(p.project).arg(p.projectnumber)), i);
        });
        break;
    case ID_COMBO_2DPROJECTSFRAME:
        forEachCovered(s, comboId,
                       [&](const MapProject2D& p, int i) { add(entry(p.draw != 0, p.project), i); });
        break;
    case ID_COMBO_2DCDPLINES:
    case ID_COMBO_CDPLINESFRAME:
        forEachCovered(s, comboId,
                       [&](const MapLine2D& l, int i) { add(entry(l.draw != 0, l.linename), i); });
        break;
    case ID_COMBO_2DSPSPROJECTS:
        forEachCovered(s, comboId, [&](const MapSpsProject2D& p, int i) {
            add(entry(p.draw != 0, QStringLiteral("%1-%2").arg(p.project).arg(p.projectnumber)), i);
        });
        break;
    case ID_COMBO_2DSPSLINES:
        forEachCovered(s, comboId, [&](const MapSpsLine2D& l, int i) { add(entry(l.draw != 0, l.line), i); });
        break;
    case ID_COMBO_2DCONTOURES:
        forEachCovered(s, comboId,
                       [&](const MapEnvelopeProject2D& p, int i) { add(entry(p.draw != 0, p.project), i); });
        break;
    case ID_COMBO_3DCDPPROJECTS:
    case ID_COMBO_POLIGONSFRAME:
        forEachCovered(s, comboId, [&](const MapProject3D& p, int i) {
            add(entry(p.draw != 0, p.project + QLatin1Char('-') + p.projectnumber), i);
        });
        break;
    case ID_COMBO_3DSPSPROJECTS:
    case ID_COMBO_3DCONTOURES:
        // One visitor serves both ids, so the records of both lists have to fit MapSpsProject3D;
        // otherwise forCovered would leave the list empty without an error.
        forEachCovered(s, comboId,
                       [&](const MapSpsProject3D& p, int i) { add(entry(p.draw != 0, p.project), i); });
        break;
    case ID_COMBO_3DSWATHES:
        forEachCovered(s, comboId, [&](const MapSwath& w, int i) {
            // A swath without a valid project keeps its entry, with an empty project name: swath 5
            // then reads " - 5" after the mark.
            const bool known =
                w.project_index >= 0 && std::size_t(w.project_index) < s.m_spsProjects3D.size();
            const QString project =
                known ? s.m_spsProjects3D[std::size_t(w.project_index)].project : QString();
            add(entry(w.draw != 0, QStringLiteral("%1 - %2").arg(project, w.swath)), i);
        });
        break;
    case ID_COMBO_WELLS:
    case ID_COMBO_WELLSFRAME: {
        // The limit is held against the position in m_wells, which counts wells on both sides of
        // the split. With a limit of 3 and inFrame values 0, 1, 0, 0 the wells list shows
        // positions 0 and 2 and leaves out 3.
        const int limit = comboId == ID_COMBO_WELLS ? listed.wells : listed.wellsInFrame;
        forEachCovered(s, comboId, [&](const MapWell& w, int i) {
            if (i < limit) add(entry(w.draw != 0, w.well), i);
        });
        break;
    }
    case ID_COMBO_UPHOLES:
        forEachCovered(s, comboId, [&](const MapUphole& u, int i) {
            if (i < kListedUpholes) add(entry(u.draw != 0, u.uphole), i);
        });
        break;
    default:
        break;
    }

    // This has to come before the header is added, or these lists would never be empty.
    if (entries.empty() && staysEmptyWhenNothingListed(comboId)) return entries;

    // The number of entries serves as the count unless the state keeps its own. For wells and
    // upholes the listing is limited, so the header may name more than it lists: a limit of 100
    // and an m_wellCount of 250 give "switch on 250 wells" over at most 100 entries.
    int count = int(entries.size());
    switch (comboId) {
    case ID_COMBO_3DCDPPROJECTS:
        count = state.m_projects3DCount;
        break;
    case ID_COMBO_WELLS:
        count = state.m_wellCount;
        break;
    case ID_COMBO_WELLSFRAME:
        count = state.m_wellsInFrameCount;
        break;
    case ID_COMBO_UPHOLES:
        count = state.m_upholeCount;
        break;
    default:
        break;
    }
    // The header offers the opposite of the all-on flag. It does not look at the records' own
    // flags, which may be mixed.
    const char* form = AllSwitchedOn(state, comboId) ? header->switchOff : header->switchOn;
    std::vector<ComboEntry> result;
    result.reserve(entries.size() + 2);
    // This list has two entries in front of its records, so the first record stands at combo index
    // 2 and not 1. Both carry negative item data, which no record has; ChooseDisplayedObject tells
    // the header by its index 0 and turns the blank entry away by its item data.
    if (comboId == ID_COMBO_3DSPSPROJECTS) {
        result.push_back(ComboEntry{QString::fromLatin1(form).arg(count), -2});
        result.push_back(ComboEntry{QString(), -1});
    } else {
        result.push_back(ComboEntry{QString::fromLatin1(form).arg(count), -1});
    }
    std::move(entries.begin(), entries.end(), std::back_inserter(result));
    return result;
}

// Asks whether the list covers any record, drawn or not, and ignores the listing limits of wells
// and upholes.
bool HasDisplayedObjects(const ViewState& state, int comboId) {
    bool any = false;
    forEachCovered(state, comboId, [&any](const auto&, int) { any = true; });
    return any;
}

// Can differ from HasDisplayedObjects, since the split is not looked at: if vP2D holds in-frame
// projects only, both 2D project combos are enabled though one of them covers nothing. The contour
// combos go by their points rather than their projects.
bool DisplayedObjectsEnabled(const ViewState& s, int comboId) {
    switch (comboId) {
    case ID_COMBO_2DCDPPROJECTS:
    case ID_COMBO_2DPROJECTSFRAME:
        return !s.vP2D.empty();
    case ID_COMBO_2DCDPLINES:
        return !s.vL.empty();
    case ID_COMBO_CDPLINESFRAME:
        return true;
    case ID_COMBO_2DSPSPROJECTS:
        return !s.vP2DSPS.empty();
    case ID_COMBO_2DSPSLINES:
        return !s.vAL.empty();
    case ID_COMBO_2DCONTOURES:
        return !s.m_envelopePoints2D.empty();
    case ID_COMBO_3DCDPPROJECTS:
    case ID_COMBO_POLIGONSFRAME:
        return !s.m_projects3D.empty();
    case ID_COMBO_3DSPSPROJECTS:
        return !s.m_spsProjects3D.empty();
    case ID_COMBO_3DSWATHES:
        return !s.m_swathes.empty();
    case ID_COMBO_3DCONTOURES:
        return !s.m_envelopePoints3D.empty();
    case ID_COMBO_WELLS:
        return s.m_wellCount != 0;
    case ID_COMBO_WELLSFRAME:
        return s.m_wellsInFrameCount != 0;
    case ID_COMBO_UPHOLES:
        return s.m_upholeCount != 0;
    default:
        return false;
    }
}

// Goes through the whole of vL, so a project's lines change on both sides of the in-frame split. A
// project without lines changes nothing.
void SetProjectLinesDrawFlag(ViewState& state, RowId projectId, int flag) {
    for (MapLine2D& line : state.vL)
        if (line.project_id == projectId) line.draw = std::uint8_t(flag);
}

void SetSpsProjectLinesDrawFlag(ViewState& state, RowId projectId, int flag) {
    for (MapSpsLine2D& line : state.vAL)
        if (line.project_id == projectId) line.draw = flag;
}

// Applies a choice to the state and returns whether the state was changed, which tells the caller
// if refilling is worthwhile. index is the place in the combo, itemData the record position stored
// with the entry.
bool ChooseDisplayedObject(ViewState& state, int comboId, int index, int itemData) {
    // A negative index means that nothing is selected in the combo.
    int* allOn = AllSwitchedOnFlag(state, comboId);
    if (!allOn || index < 0) return false;
    const bool lines2D = comboId == ID_COMBO_2DCDPPROJECTS || comboId == ID_COMBO_2DPROJECTSFRAME;
    const bool spsLines = comboId == ID_COMBO_2DSPSPROJECTS;

    // The flag is flipped first and then given to every covered record, whatever each had. With
    // the flag at 0 and draw values 1, 0, 1 the first choice makes all three 1 and the next makes
    // all three 0. Wells and upholes beyond the listing limit are switched as well.
    if (index == 0) {
        *allOn = *allOn ? 0 : 1;
        const int flag = *allOn;
        forEachCovered(state, comboId, [&](auto& record, int) {
            record.draw = static_cast<std::remove_reference_t<decltype(record.draw)>>(flag);
            // The lambda is compiled for every record type, so the type has to be tested at
            // compile time; only the two 2D project kinds pass their flag on to their lines.
            if constexpr (std::is_same_v<std::decay_t<decltype(record)>, MapProject2D>) {
                if (lines2D) SetProjectLinesDrawFlag(state, record.project_id, flag);
            } else if constexpr (std::is_same_v<std::decay_t<decltype(record)>, MapSpsProject2D>) {
                if (spsLines) SetSpsProjectLinesDrawFlag(state, record.project_id, flag);
            }
        });
        // True even if no record was covered, because the all-on flag itself has changed.
        return true;
    }

    // The empty entry of the 3D SPS projects list carries no record.
    if (itemData < 0) return false;
    // Switching a single object leaves the all-on flag alone, so the header keeps its wording even
    // when the last object is switched by hand.
    bool changed = false;
    forEachCovered(state, comboId, [&](auto& record, int i) {
        // The position is matched only among covered records. One that belongs to the other side
        // of the split, or lies past the end, leaves changed at false.
        if (i != itemData) return;
        record.draw = record.draw ? 0 : 1;
        changed = true;
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, MapProject2D>) {
            // The lines take over the project's new flag, losing any setting made line by line.
            if (lines2D) SetProjectLinesDrawFlag(state, record.project_id, record.draw);
        } else if constexpr (std::is_same_v<std::decay_t<decltype(record)>, MapSpsProject2D>) {
            if (spsLines) SetSpsProjectLinesDrawFlag(state, record.project_id, record.draw);
        }
    });
    return changed;
}

// A choice in a 2D project list also rewrites the flags of its lines, so the matching line list
// has to be built again along with the list itself. For other ids the list alone is enough.
std::vector<int> ListsToRefillAfterChoice(int comboId) {
    switch (comboId) {
    case ID_COMBO_2DCDPPROJECTS:
        return {ID_COMBO_2DCDPLINES, comboId};
    case ID_COMBO_2DPROJECTSFRAME:
        return {ID_COMBO_CDPLINESFRAME, comboId};
    case ID_COMBO_2DSPSPROJECTS:
        return {ID_COMBO_2DSPSLINES, comboId};
    default:
        return {comboId};
    }
}

// Gives the caller direct access to the flag in the view state, to read or to flip. Null for an id
// without a switch, so test before use.
int* ShowSwitch(ViewState& s, int checkId) {
    switch (checkId) {
    case ID_CHECK_2DRECEIVERS:
        return &s.m_show2DReceivers;
    case ID_CHECK_2DSOURCES:
        return &s.m_show2DSources;
    case ID_CHECK_INLINES:
        return &s.m_showInlines;
    case ID_CHECK_XLINES:
        return &s.m_showXlines;
    case ID_CHECK_3DRECEIVERS:
        return &s.m_show3DReceivers;
    case ID_CHECK_3DSOURCES:
        return &s.m_show3DSources;
    case ID_CHECK_CDPCLOUD:
        return &s.m_showCdpCloud;
    case ID_CHECK_BORDER:
        return &s.m_showBorder;
    case ID_CHECK_RIVERS:
        return &s.m_showRivers;
    default:
        return nullptr;
    }
}

// Goes by whether there are points or lines to show, not by the switch's own value: a switch can
// be on while its check is disabled.
bool ShowSwitchEnabled(const ViewState& s, int checkId) {
    switch (checkId) {
    case ID_CHECK_2DRECEIVERS:
        return !s.vR2D.empty();
    case ID_CHECK_2DSOURCES:
        return !s.vS2D.empty();
    case ID_CHECK_INLINES:
        return !s.m_inlines.empty();
    case ID_CHECK_XLINES:
        return !s.m_xlines.empty();
    case ID_CHECK_3DRECEIVERS:
        return !s.m_receivers3D.empty();
    case ID_CHECK_3DSOURCES:
        return !s.m_sources3D.empty();
    case ID_CHECK_CDPCLOUD:
        return !s.vector_cloud.empty();
    case ID_CHECK_BORDER:
        return !s.m_borderPoints.empty();
    case ID_CHECK_RIVERS:
        return !s.m_riverPoints.empty();
    default:
        return false;
    }
}

} // namespace mapview
