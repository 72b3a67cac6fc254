#pragma once

#include "controls/ShownDefault.h"

#include <QDialog>
#include <QString>

#include <functional>

class CColorStatic;
class CzelmorApp;
class QComboBox;
class QLabel;
class QLineEdit;

// The editor of one acquired line's reference attributes: name, country with its projection systems,
// contractor, instrument, year and comment. It writes nothing itself: OK hands its values to m_apply (the
// acquired-lines table's write), and stays open with them when that write is refused.
class CEditSPS2D : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33324,
        IDC_LINE = 33327,
        IDC_COUNTRY = 1016,
        IDC_COUNTRY_LABEL = 1169,
        IDC_PROJECTION = 1132,
        IDC_PROJECTION_LABEL = 1174,
        IDC_CONTRACTOR = 33328,
        IDC_CONTRACTOR_LABEL = 1508,
        IDC_INSTRUMENT = 1512,
        IDC_INSTRUMENT_LABEL = 1511,
        IDC_YEAR = 33309,
        IDC_COMMENT = 1005,
        IDC_COMMENT_LABEL = 1158,
    };

    explicit CEditSPS2D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditSPS2D() override;

    // Shows the members and fills the projection systems of the country. Runs when first shown unless the
    // caller ran it already.
    void OnInitDialog();
    // The projection systems of the country into the combo; the one held (or the first) is selected.
    void FillProjections(const QString& countryId);
    // The pickers of the clickable labels and values.
    void OnCountry();
    void OnContractor();
    void OnInstrument();
    void OnComment();
    // The combo's selection becomes the projection system held.
    void OnProjectionChanged();
    // Takes the boxes into the members and ends with IDOK.
    void OnOK();

    QLineEdit* edit(int id) const;
    QComboBox* projectionCombo() const { return m_projection; }
    QLabel* valueLabel(int id) const;

    QString m_line;
    QString m_countryName;
    QString m_countryId;
    QString m_projectionName;
    QString m_projectionId;
    // The projection shown for a line stored without one (its country's first): a default, no edit of the
    // person's until they choose in the combo.
    controls::ShownDefault* m_projectionDefault = nullptr;
    QString m_contractorName;
    QString m_contractorId;
    QString m_instrumentName;
    QString m_instrumentId;
    QString m_year;
    QString m_comment;
    // Writes the values taken from the boxes; false keeps the editor open with them.
    std::function<bool()> m_apply;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What was typed survives a pick: the boxes go into the members first.
    void takeBoxes();
    void showMembers();
    bool pick(const QString& caption, const QString& table, const QString& column, QString& rowid,
              QString& value);

    CzelmorApp& m_app;
    QLineEdit* m_lineEdit = nullptr;
    QLineEdit* m_yearEdit = nullptr;
    QLineEdit* m_commentEdit = nullptr;
    CColorStatic* m_countryValue = nullptr;
    CColorStatic* m_contractorValue = nullptr;
    QLabel* m_instrumentValue = nullptr;
    QComboBox* m_projection = nullptr;
    bool m_filling = false;
    bool m_initialised = false;
};
