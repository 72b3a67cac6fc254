#pragma once

#include <QDialog>

#include <vector>

class QLineEdit;
class QRect;

namespace controls {

// A dialog of integer edit boxes, each bound to an int of the dialog: the boxes show the numbers when
// the dialog opens, and OK writes them back only when every box holds an integer.
class IntegerFieldsDialog : public QDialog {
    Q_OBJECT
public:
    explicit IntegerFieldsDialog(QWidget* parent = nullptr);
    ~IntegerFieldsDialog() override;

    // Shows the numbers; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Reads the numbers back; on text that is not an integer says "Please enter an integer.", puts the
    // focus there and stays open with the numbers unchanged.
    void OnOK();

    QLineEdit* field(int id) const;

public slots:
    void reject() override;

protected:
    // An edit box with control id id at geometry, bound to value.
    QLineEdit* addField(int id, int* value, const QRect& geometry);
    // The OK (default) and Cancel buttons.
    void addButtons(const QRect& okGeometry, const QRect& cancelGeometry);
    void showEvent(QShowEvent* event) override;

private:
    struct Field {
        int id;
        int* value;
        QLineEdit* edit;
    };
    std::vector<Field> m_fields;
    bool m_initialised = false;
};

} // namespace controls
