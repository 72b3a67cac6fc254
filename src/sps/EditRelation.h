#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;

// The relation record editor: fourteen fields of one relation record and its number of receivers, which
// it only shows. It holds no SQL; the caller fills the texts, runs it and writes what comes back.
class CEditRelation : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 449, FIELD_COUNT = 14, IDC_RPOINTS = 1555 };
    // The edit controls, in field order (field tape number ... receiver index).
    static const std::array<int, FIELD_COUNT> kControls;
    static const std::array<const char*, FIELD_COUNT> kLabels;

    explicit CEditRelation(QWidget* parent = nullptr);
    ~CEditRelation() override;

    // Sets the title "Edit %s relation line" and shows the texts; runs when first shown unless the caller
    // ran it already.
    void OnInitDialog();
    void OnOK();

    QLineEdit* edit(int field) const { return m_edits[std::size_t(field)]; }
    QLabel* receiversLabel() const { return m_rpointsLabel; }

    // The load order number the title shows.
    QString m_order;
    std::array<QString, FIELD_COUNT> m_fields;
    // The number of receivers: shown, never changed.
    QString m_rpoints;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, FIELD_COUNT> m_edits{};
    QLabel* m_rpointsLabel = nullptr;
    bool m_initialised = false;
};
