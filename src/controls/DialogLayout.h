#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace controls {

// Anchor codes of a control's sides; any other value names the sibling control the side keeps its
// distance from (so controls 1, 2 and 4 cannot serve as siblings).
enum : int {
    CTRLMAP_EDGE = 1,     // keeps its distance from the dialog's edge on that side
    CTRLMAP_KEEPSIZE = 2, // placed the recorded width (height) from the opposite side
    CTRLMAP_RATIO = 4,    // placed multiplier x client width (height) from the opposite side
};
enum : int {
    CTRLMAP_CENTERX = 0x10,
    CTRLMAP_CENTERY = 0x20,
};

// How one control is anchored to the dialog; the offsets are taken by the record pass.
struct CtrlMap {
    int controlId = 0; // 0 ends the map
    int leftAnchor = 0;
    int topAnchor = 0;
    int rightAnchor = 0;
    int bottomAnchor = 0;
    int centerFlags = 0;
    int offsetLeft = 0;
    int offsetTop = 0;
    int offsetRight = 0;
    int offsetBottom = 0;
    unsigned multiplierX = 0;
    unsigned multiplierY = 0;
};

// A control's rectangle in the dialog's client coordinates; right and bottom lie just outside it.
struct CtrlRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const CtrlRect&) const = default;
};

// The rectangle of another control of the dialog, or nothing when it does not exist.
using SiblingRect = std::function<std::optional<CtrlRect>(int controlId)>;

// Record pass for one entry: takes its offsets from the control's rectangle in a client area of this
// size. False (and nothing changed) when a sibling it is anchored to does not exist.
bool RecordCtrlMap(CtrlMap& entry, const CtrlRect& control, QSize client, const SiblingRect& sibling);

// Apply pass for one entry: where the control goes in a client area of this size, or nothing when it
// stays where it is (zero width or height, or a missing sibling). current is its present rectangle,
// kept on an axis whose anchors fix no position.
std::optional<CtrlRect> PlaceCtrlMap(const CtrlMap& entry, const CtrlRect& current, QSize client,
                                     const SiblingRect& sibling);

// Keeps the anchored controls of a resizable dialog in place as it is resized. The dialog finds its
// controls by objectName (the control id). Build the map, then run LayoutControls(true) once at the
// dialog's built size and LayoutControls(false); every resize after that re-lays the controls.
class DialogLayout : public QObject {
    Q_OBJECT
public:
    // The smallest client areas of the dialogs that have one.
    static constexpr QSize kMinimumSize{430, 314};
    static constexpr QSize kBrowseMinimumSize{570, 314};

    explicit DialogLayout(QWidget* dialog = nullptr);

    // Follows this dialog's resizes from now on.
    void attach(QWidget* dialog);
    QWidget* dialog() const { return m_dialog; }

    // Adds one entry (zero offsets and multipliers) before the terminator.
    void AddCtrlMapEntry(int id, int left, int top, int right, int bottom, int flags = 0);
    // record: takes the offsets from where the controls stand now; otherwise places them.
    void LayoutControls(bool record);
    // Runs on every resize of the dialog once the offsets are recorded.
    void RelayoutOnSize();
    // The dialog cannot be made smaller than this client size.
    void ClampMinimumSize(QSize minimum);

    // The map, ending with its all-zero terminator once it holds an entry.
    const std::vector<CtrlMap>& ctrlMap() const { return m_ctrlMap; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control(int id) const;
    std::optional<CtrlRect> rectOf(int id) const;

    QPointer<QWidget> m_dialog;
    std::vector<CtrlMap> m_ctrlMap;
    bool m_recorded = false;
};

} // namespace controls
