#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;

// Picks the symbol with which wells are drawn in a DXF drawing, from the map view's well shape names.
// On IDOK m_shape and m_shapeIndex hold the chosen shape.
class CWellShape : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 429, IDC_SHAPE = 1473 };

    // The twelve shapes in index order, offered when the view holds no names.
    static QStringList defaultShapeNames();

    explicit CWellShape(QWidget* parent = nullptr);

    // Title from m_caption; the view's names into the combo, the first selected.
    void OnInitDialog();
    void OnOK();

    QComboBox* combo() const { return m_combo; }

    QString m_caption = QStringLiteral("Select  well shape!");
    QStringList m_shapeNames; // offered instead of the view's names when not empty
    QString m_shape;
    int m_shapeIndex = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_combo = nullptr;
    bool m_initialised = false;
};
