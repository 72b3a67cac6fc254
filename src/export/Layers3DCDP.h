#pragma once

#include <QDialog>
#include <QString>

class QComboBox;

namespace mapexport {

// "Layers of <project>": the layer numbers of a 3D project's poligon, inlines and crosslines.
class CLayers3DCDP : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 431, IDC_POLIGON = 1490, IDC_INLINES = 1491, IDC_XLINES = 1492 };

    explicit CLayers3DCDP(QWidget* parent = nullptr);

    // The caption, the items "0" to "7" and the entries of the three members (entry 0 when none matches).
    void OnInitDialog();
    // Takes the three selected texts and ends with IDOK.
    void OnOK();

    QComboBox* combo(int id) const;

    QString m_project;
    QString m_poligonLayer;
    QString m_inlineLayer;
    QString m_xlineLayer;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_poligon;
    QComboBox* m_inlines;
    QComboBox* m_xlines;
    bool m_initialised = false;
};

} // namespace mapexport
