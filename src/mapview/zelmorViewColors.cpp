// CzelmorView: the map colours on the "Colors" tab.
#include "mapview/zelmorView.h"

#include "app/RibbonBar.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"

using mapview::MapColor;
using mapview::MapColors;

void CzelmorView::ShowColorsOnButtons() {
    if (!m_ribbon) return;
    for (const mapview::MapColorSpec& spec : MapColors::Specs())
        if (spec.commandId != 0) m_ribbon->setColor(spec.commandId, m_colors.color(spec.color));
}

void CzelmorView::LoadColors() {
    m_colors.LoadColors();
    // The click colour belongs to the application, whose dialogs paint their clickable labels with it.
    m_app.m_colorclick = m_colors.color(MapColor::Click);
    ShowColorsOnButtons();
    InvalidateMap();
}

void CzelmorView::OnColor(int id) {
    const std::optional<MapColor> color = MapColors::ForCommand(id);
    if (!color || !m_ribbon) return;
    const platform::ColorRef value = m_ribbon->color(id);
    m_colors.setColor(*color, value);
    if (*color == MapColor::Click) {
        m_app.m_colorclick = value;
        return;
    }
    InvalidateMap();
}

void CzelmorView::OnSetDefaultColors() {
    m_colors.SetDefaultColors();
    m_app.m_colorclick = m_colors.color(MapColor::Click);
    ShowColorsOnButtons();
    InvalidateMap();
}

void CzelmorView::OnSaveCurrentColors() {
    m_colors.setColor(MapColor::Click, m_app.m_colorclick);
    const platform::Status saved = m_colors.SaveCurrentColors();
    // A write that did not reach the settings is reported, never called saved.
    if (!saved.ok()) {
        platform::ui().messageBox(saved.message(), QString(), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    platform::ui().messageBox(QString::fromLatin1(MapColors::kSavedMessage), QString(),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
}
