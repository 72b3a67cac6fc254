#pragma once

#include <QDialog>
#include <QString>

class CColorStatic;
class CCountryProjection;
class CzelmorApp;
class QAction;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;

// The editor of one well: name, country and projection system, head and bottom coordinates in metres,
// comment, and the nearest 2D line and 3D inline reports of the well. It writes no row itself; the wells
// table writes what it holds after OK.
class CEditWell : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33285,
        IDR_MENU = 375,
        IDC_WELL = 33288,
        IDC_COUNTRY_LABEL = 1169,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION = 1132,
        IDC_EASTING_TOP = 33204,
        IDC_NORTHING_TOP = 33205,
        IDC_EASTING_BOTTOM = 33207,
        IDC_NORTHING_BOTTOM = 33206,
        IDC_COMMENT_LABEL = 1158,
        IDC_COMMENT = 1005,
        ID_NEAREST_2DLINE = 33679,
        ID_NEAREST_3DINLINE = 33857,
    };

    explicit CEditWell(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditWell() override;

    // Shows the members; in update mode the country's projection systems fill the combo. Runs when first
    // shown unless the caller ran it already.
    void OnInitDialog();
    // Takes the boxes into the members and ends with IDOK once each coordinate is wholly a number (a blank
    // one is 0); otherwise says which box and stays open with what was typed.
    void OnOK();
    bool tryAccept();
    // CComment on the comment.
    void OnComment();
    // A coordinate box lost the focus: a decimal comma read as a point, written back as "%.1f" where that
    // keeps every typed centimetre (empty gives 0.0); a finer figure or a text that is no number stays.
    void ReformatCoordinate(QLineEdit& edit);
    // "Find nearest 2D line" and "Find nearest 3D inline" (the latter ends the editor as with OK); both
    // only while the head coordinates are given.
    void OnNearest2DLine();
    void OnNearest3DInline();

    QLineEdit* edit(int id) const;
    QComboBox* projectionCombo() const;
    QPlainTextEdit* commentEdit() const { return m_commentEdit; }
    QMenuBar* menuBar() const { return m_menuBar; }
    CCountryProjection& countryProjection() const { return *m_picker; }

    QString m_well;
    // Empty for a new well.
    QString m_rowid;
    QString m_country;
    QString m_countryId;
    QString m_projection;
    QString m_projectionId;
    QString m_eastingTop;
    QString m_northingTop;
    QString m_eastingBottom;
    QString m_northingBottom;
    QString m_comment;
    int m_changed = 0;
    int m_inlineListed = 0;
    // The person chose the projection system in the combo of an existing well: the writer passes it on
    // to the processing project of the well's VSP acquisition.
    bool m_passProjection = false;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeBoxes();
    void markChanged() { m_changed = 1; }

    CzelmorApp& m_app;
    CCountryProjection* m_picker = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_coordinates[4] = {};
    QPlainTextEdit* m_commentEdit = nullptr;
    CColorStatic* m_commentLabel = nullptr;
    QMenuBar* m_menuBar = nullptr;
    bool m_initialised = false;
};
