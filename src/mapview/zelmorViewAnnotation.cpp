// CzelmorView: annotation, size, zoom and point-size commands, and the view's entries in the command table.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/Numbers.h"
#include "controls/GetString.h"
#include "platform/Ui.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <climits>

using mapview::ViewState;

namespace {

// The check commands of the annotation and connection tabs and the switch each flips.
struct AnnotationCheck {
    // The id is the key under which the command table finds both the handler and the QAction, and
    // the member pointer lets one loop or handler serve every row.
    int id;
    int ViewState::*member;
};
// RegisterCommands, SyncAnnotationChecks and OnAnnotationCheck all walk this table, so a new row
// gains its handler, its initial check mark and its toggling without further code here. Ids must
// stay unique, because OnAnnotationCheck stops at the first match.
constexpr AnnotationCheck kChecks[] = {
    {32977, &ViewState::m_annCdpProjectNames},
    {32958, &ViewState::m_annCdpLineNames},
    {32959, &ViewState::m_annCdpLineEnds},
    {32967, &ViewState::m_annPoligonNames},
    {33942, &ViewState::m_annPoligonCorners},
    {32968, &ViewState::m_annInlineEnds},
    {32969, &ViewState::m_annXlineEnds},
    {32978, &ViewState::m_annSps2DProjectNames},
    {32961, &ViewState::m_annReceivers2DLineNames},
    {32962, &ViewState::m_annReceivers2DEnds},
    {32964, &ViewState::m_annSources2DLineNames},
    {32965, &ViewState::m_annSources2DEnds},
    {32979, &ViewState::m_annSps3DProjectNames},
    {32971, &ViewState::m_annReceivers3DLineNumbers},
    {32972, &ViewState::m_annReceivers3DEnds},
    {32974, &ViewState::m_annSources3DLineNumbers},
    {32975, &ViewState::m_annSources3DEnds},
    {32980, &ViewState::m_annWellNames},
    {34122, &ViewState::m_annUpholeNames},
    {34124, &ViewState::m_annPermitNames},
    {34296, &ViewState::m_connectReceivers3D},
    {34297, &ViewState::m_connectSources3D},
};

// The frequency buttons in the order of the view's button array, with their steps and captions.
struct Frequency {
    int id;
    int ViewState::*member;
    const char* caption;
};
// The row index doubles as the index into m_frequencyButtons. The loops below are bounded by the
// size of that array while indexing this one, so this table must have at least as many rows as
// there are buttons.
constexpr std::array<Frequency, 6> kFrequencies = {{
    {CzelmorView::ID_FRQ_2DCDP, &ViewState::m_annCdpFrequency, "Specify CDP point frequency!"},
    {CzelmorView::ID_FRQ_3DCDP, &ViewState::m_annIlXlFrequency, "Specify IL-XL point frequency!"},
    {CzelmorView::ID_FRQ_2DSPSR, &ViewState::m_annReceivers2DFrequency, "Specify receiver point frequency!"},
    {CzelmorView::ID_FRQ_2DSPSS, &ViewState::m_annSources2DFrequency, "Specify source point frequency!"},
    {CzelmorView::ID_FRQ_3DSPSR, &ViewState::m_annReceivers3DFrequency, "Specify receiver point frequency!"},
    {CzelmorView::ID_FRQ_3DSPSS, &ViewState::m_annSources3DFrequency, "Specify source point frequency!"},
}};

// A number typed by the person, read as the C library reads it and held inside int.
int typedNumber(const QString& text) {
    // The clamp works on long long before the cast, so narrowing cannot wrap: 3000000000 gives
    // 2147483647. Zero and negative numbers pass through unchanged.
    return int(std::clamp<long long>(app::IntegerValue(text), INT_MIN, INT_MAX));
}

} // namespace

// Fills slot i with the ribbon button whose id stands in row i. This has to happen before
// SetFrequencyTexts or OnFrequency can show a number on a button.
void CzelmorView::BindFrequencyButtons() {
    for (std::size_t i = 0; i < m_frequencyButtons.size(); ++i)
        m_frequencyButtons[i] = RibbonElement<QToolButton>(kFrequencies[i].id);
}

// The format must hold a %1, which takes the step stored in the state: "frequency: %1" with a step
// of 10 shows "frequency: 10". Empty slots are skipped, so the state may be changed without the
// buttons.
void CzelmorView::SetFrequencyTexts(const QString& format) {
    for (std::size_t i = 0; i < m_frequencyButtons.size(); ++i)
        if (m_frequencyButtons[i])
            m_frequencyButtons[i]->setText(format.arg(m_state.*kFrequencies[i].member));
}

// Copies in one direction, from the state to the actions. It has to follow any change that sets
// several switches at once, or the check marks would keep showing the old values.
void CzelmorView::SyncAnnotationChecks() {
    if (!m_commands) return;
    for (const AnnotationCheck& check : kChecks)
        if (QAction* action = m_commands->action(check.id)) action->setChecked(m_state.*check.member != 0);
}

// The state is reset first because the captions and check marks are both read back from it. The
// "ann. frequency" wording stays on a button until a later command rewrites its text.
void CzelmorView::OnAnnotateDefaults() {
    m_state.AnnotationDefaults();
    SetFrequencyTexts(QStringLiteral("ann. frequency: %1"));
    SyncAnnotationChecks();
    InvalidateMap();
}

void CzelmorView::OnAnnotateSetAll() {
    m_state.AnnotationSetAll();
    SetFrequencyTexts(QStringLiteral("frequency: %1"));
    SyncAnnotationChecks();
    InvalidateMap();
}

void CzelmorView::OnAnnotateClearAll() {
    m_state.AnnotationClearAll();
    SetFrequencyTexts(QStringLiteral("frequency: %1"));
    SyncAnnotationChecks();
    InvalidateMap();
    // The point size no longer allows "Smaller".
    UpdateCommandStates();
}

// Returns true when the id belongs to kChecks and its switch was flipped, and false, with nothing
// changed, for any other id.
bool CzelmorView::OnAnnotationCheck(int id) {
    for (const AnnotationCheck& check : kChecks) {
        if (check.id != id) continue;
        int& member = m_state.*check.member;
        // Any non-zero value counts as on, so 5 turns into 0 and the next call gives 1.
        member = member == 0 ? 1 : 0;
        // The check mark is set from the stored switch rather than flipped on its own, so the two
        // agree even if the action had a different mark before.
        if (m_commands)
            if (QAction* action = m_commands->action(id)) action->setChecked(member != 0);
        InvalidateMap();
        return true;
    }
    return false;
}

void CzelmorView::OnFrequency(int id) {
    const auto it = std::find_if(std::begin(kFrequencies), std::end(kFrequencies),
                                 [id](const Frequency& f) { return f.id == id; });
    // An id without a row leaves here, before the iterator is dereferenced.
    if (it == std::end(kFrequencies)) return;
    int& member = m_state.*it->member;
    CGetString dialog(this);
    dialog.m_caption = QString::fromLatin1(it->caption);
    dialog.m_text = QString::number(member);
    // Any result other than OK keeps the old step, the button text and the drawn map.
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    member = typedNumber(dialog.m_text);
    // The distance from the start of the table is the button's slot: ID_FRQ_3DCDP is in row 1, so
    // m_frequencyButtons[1] gets the new text.
    if (QToolButton* button = m_frequencyButtons[std::size_t(it - std::begin(kFrequencies))])
        button->setText(QStringLiteral("frequency: %1").arg(member));
    InvalidateMap();
}

void CzelmorView::OnOrientation() {
    // Starting from 0, a click stores 1 and the button then reads "tilted"; the next click stores
    // 0 and it reads "horizontal".
    m_state.m_horizontalLabels = m_state.m_horizontalLabels == 0 ? 1 : 0;
    // The button names the orientation the next click gives.
    if (m_orientationButton)
        m_orientationButton->setText(m_state.m_horizontalLabels == 1 ? QStringLiteral("tilted")
                                                                     : QStringLiteral("horizontal"));
    InvalidateMap();
}

// The slider, edit field and state member are picked by three parallel choices that must stay in
// step. An id that is neither font nor tick size falls through to the point size.
void CzelmorView::OnSizeSlider(int id) {
    QSlider* slider = id == ID_SLIDER_FONTSIZE   ? m_fontSlider
                      : id == ID_SLIDER_TICKSIZE ? m_tickSlider
                                                 : m_pointSlider;
    QLineEdit* edit = id == ID_SLIDER_FONTSIZE   ? m_fontEdit
                      : id == ID_SLIDER_TICKSIZE ? m_tickEdit
                                                 : m_pointEdit;
    int& member = id == ID_SLIDER_FONTSIZE   ? m_state.m_fontSize
                  : id == ID_SLIDER_TICKSIZE ? m_state.m_tickSize
                                             : m_state.m_pointSize;
    // Without a slider there is no value to read, so the size stays as it was. A missing edit
    // field only skips the text.
    if (!slider) return;
    member = slider->value();
    if (edit) edit->setText(QString::number(member));
    InvalidateMap();
}

void CzelmorView::OnSizeEdit(int id) {
    QLineEdit* edit = id == ID_EDIT_FONTSIZE ? m_fontEdit : id == ID_EDIT_TICKSIZE ? m_tickEdit : m_pointEdit;
    if (!edit) return;
    const int value = typedNumber(edit->text());
    if (id == ID_EDIT_FONTSIZE) {
        m_state.m_fontSize = value;
        // The slider holds its own range; the size keeps the value as typed.
        if (m_fontSlider) {
            // Blocking the signals keeps setValue from announcing a change. If that ran
            // OnSizeSlider, a typed 200 on a slider ending at 100 would come back as 100 and
            // overwrite both the size and the text.
            const QSignalBlocker block(m_fontSlider);
            m_fontSlider->setValue(value);
        }
    } else if (id == ID_EDIT_TICKSIZE) {
        m_state.m_tickSize = value;
    } else {
        m_state.m_pointSize = value;
    }
    InvalidateMap();
}

// ZoomIn reports whether the zoom changed; on false the person gets a message and the map is not
// redrawn.
void CzelmorView::OnZoom() {
    if (!m_state.ZoomIn()) {
        platform::ui().messageBox(QString::fromLatin1(kNoMoreZoom));
        return;
    }
    InvalidateMap();
}

void CzelmorView::OnUnzoom() {
    m_state.ZoomOut();
    InvalidateMap();
}

void CzelmorView::OnZoomReset() {
    m_state.ZoomReset();
    InvalidateMap();
}

// The "Smaller" command is enabled by a test on the point size, so the command states are
// evaluated again after each of the three point-size commands.
void CzelmorView::OnPointSizeLarger() {
    m_state.PointSizeLarger();
    InvalidateMap();
    UpdateCommandStates();
}

void CzelmorView::OnPointSizeSmaller() {
    m_state.PointSizeSmaller();
    InvalidateMap();
    UpdateCommandStates();
}

void CzelmorView::OnPointSizeReset() {
    m_state.PointSizeReset();
    InvalidateMap();
    UpdateCommandStates();
}

// Needs m_commands to be set, otherwise nothing is registered. The handlers and enable tests
// capture this, so the view must still exist whenever the table calls them.
void CzelmorView::RegisterCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    // Reads the view mode each time it is called, not once at registration, so the commands using
    // it follow later mode changes.
    const auto shown = [this] { return m_state.m_viewMode != mapview::VIEW_MODE_NONE; };

    table.setHandler(
        ID_CLEAR_SCREEN, [this] { OnClearScreen(); }, shown);

    for (const AnnotationCheck& check : kChecks) {
        // The local copy lets the closure hold just the number, independent of the loop variable.
        const int id = check.id;
        table.setHandler(id, [this, id] { OnAnnotationCheck(id); });
    }
    // Gives the actions their starting check marks from the current state; after this, the
    // handlers keep them up to date.
    SyncAnnotationChecks();
    for (const Frequency& frequency : kFrequencies) {
        const int id = frequency.id;
        table.setHandler(id, [this, id] { OnFrequency(id); });
    }
    table.setHandler(ID_ANNOTATE_DEFAULTS, [this] { OnAnnotateDefaults(); });
    table.setHandler(ID_ANNOTATE_SETALL, [this] { OnAnnotateSetAll(); });
    table.setHandler(ID_ANNOTATE_CLEARALL, [this] { OnAnnotateClearAll(); });
    table.setHandler(ID_ORIENTATION, [this] { OnOrientation(); });
    for (const int id : {ID_SLIDER_FONTSIZE, ID_SLIDER_TICKSIZE, ID_SLIDER_POINTSIZE})
        table.setHandler(id, [this, id] { OnSizeSlider(id); });
    for (const int id : {ID_EDIT_FONTSIZE, ID_EDIT_TICKSIZE, ID_EDIT_POINTSIZE})
        table.setHandler(id, [this, id] { OnSizeEdit(id); });

    table.setHandler(
        ID_ZOOM, [this] { OnZoom(); }, shown);
    table.setHandler(
        ID_UNZOOM, [this] { OnUnzoom(); }, shown);
    table.setHandler(
        ID_ZOOM_RESET, [this] { OnZoomReset(); }, shown);
    table.setHandler(
        IDC_POINTSIZELARGER, [this] { OnPointSizeLarger(); }, shown);
    // Needs a shown view and also a non-zero m_pointPixels, so the command is disabled once that
    // value reaches 0.
    table.setHandler(
        IDC_POINTSIZESMALLER, [this] { OnPointSizeSmaller(); },
        [this] { return m_state.m_viewMode != mapview::VIEW_MODE_NONE && m_state.m_pointPixels != 0; });
    table.setHandler(
        IDC_POINTSIZERESET, [this] { OnPointSizeReset(); }, shown);

    for (const mapview::MapColorSpec& spec : mapview::MapColors::Specs()) {
        // A colour with command id 0 has no command of its own and gets no handler.
        if (spec.commandId == 0) continue;
        const int id = spec.commandId;
        // One handler serves all colours and tells them apart by the captured id. CommandEnabled
        // receives the view mode current at the time of the test.
        table.setHandler(
            id, [this, id] { OnColor(id); },
            [this, id] { return mapview::MapColors::CommandEnabled(id, m_state.m_viewMode); });
    }
    // The default and save commands act on the colours as a whole, so their handlers take no id,
    // but they are enabled through the same CommandEnabled test as the single colours.
    table.setHandler(
        mapview::MapColors::kSetDefaultColorsCommand, [this] { OnSetDefaultColors(); },
        [this] {
            return mapview::MapColors::CommandEnabled(mapview::MapColors::kSetDefaultColorsCommand,
                                                      m_state.m_viewMode);
        });
    table.setHandler(
        mapview::MapColors::kSaveCurrentColorsCommand, [this] { OnSaveCurrentColors(); },
        [this] {
            return mapview::MapColors::CommandEnabled(mapview::MapColors::kSaveCurrentColorsCommand,
                                                      m_state.m_viewMode);
        });
}
