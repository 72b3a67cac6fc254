#pragma once

#include "mapview/FrameCorners.h"
#include "mapview/MapRect.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class CColorStatic;
class CzelmorApp;
class QLabel;
class QLineEdit;
class QRadioButton;

// Asks for the frame of the map in whole metres and its projection system; the rounding buttons show the
// rounded frame on the map at once.
class CFrame : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 314,
        IDC_UPPERLEFT_E = 1006,
        IDC_UPPERLEFT_N = 1007,
        IDC_LOWERRIGHT_E = 1008,
        IDC_LOWERRIGHT_N = 1009,
        IDC_ROUND_1 = 1421,
        IDC_ROUND_10 = 1417,
        IDC_ROUND_100 = 1418,
        IDC_ROUND_1000 = 1419,
        IDC_ROUND_10000 = 1420,
        IDC_PROJECTION_LABEL = 1174,
        IDC_PROJECTION = 33161,
        IDC_RESTORE = 1659,
    };
    static constexpr const char* kNoProjection = "Projection system should be specified!";
    static constexpr const char* kWrongEasting = "Easting coordinates are wrong!";
    static constexpr const char* kWrongNorthing = "Northing coordinates are wrong!";

    explicit CFrame(CzelmorApp& app, QWidget* parent = nullptr);
    ~CFrame() override;

    // Takes the current projection when there is one (it cannot be changed then) and shows the corners
    // the caller filled; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnOK();
    // The projection label's click: picks a projection system.
    void OnProjectionClicked();
    // A rounding button: every corner down to a multiple of step, applied to the map at once.
    void OnRound(int step);
    // Puts the corners last accepted back into the edits.
    void OnRestore();

    QLineEdit* edit(int id) const;
    CColorStatic* projectionLabel() const { return m_projectionLabel; }

    // The corners (whole metres) in and out, the projection chosen.
    mapview::FrameCorners m_corners;
    QString m_projection;
    QString m_projectionId;
    // Shows a rounded frame (stored units) on the map while the dialog is open.
    std::function<void(const mapview::MapRect&)> m_applyFrame;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadEdits();
    void ShowCorners();

    CzelmorApp& m_app;
    std::array<QLineEdit*, 4> m_edits{};
    CColorStatic* m_projectionLabel = nullptr;
    QLabel* m_projectionName = nullptr;
    bool m_initialised = false;
};
