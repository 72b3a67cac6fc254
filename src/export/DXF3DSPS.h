#pragma once

#include <QWidget>

class QLineEdit;

namespace mapexport {

class DxfSps3DKind;

// The "3D SPS" page of the DXF export: the radii of the receiver and source symbols and the height of the
// acquisition project names.
class CDXF3DSPS : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 422, IDC_PROJECTNAMESIZE = 1591, IDC_RECEIVERRADIUS = 1474, IDC_SOURCERADIUS = 1475 };

    CDXF3DSPS(DxfSps3DKind& kind, QWidget* parent = nullptr);

    // The number at the start of a text, as the C library reads it; 0 when there is none.
    static float LeadingNumber(const QString& text);

private:
    DxfSps3DKind& m_kind;
};

} // namespace mapexport
