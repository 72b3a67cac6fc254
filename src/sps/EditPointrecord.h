#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLineEdit;

// The point record editor: fourteen fields of one receiver or source record. It holds no SQL; the caller
// fills the texts, runs it and writes what comes back.
class CEditPointrecord : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 448, FIELD_COUNT = 14 };
    // The edit controls, in field order (line number ... time).
    static const std::array<int, FIELD_COUNT> kControls;
    static const std::array<const char*, FIELD_COUNT> kLabels;

    explicit CEditPointrecord(QWidget* parent = nullptr);
    ~CEditPointrecord() override;

    // Sets the title "Edit %s line of %s table" and shows the texts; runs when first shown unless the
    // caller ran it already.
    void OnInitDialog();
    void OnOK();

    QLineEdit* edit(int field) const { return m_edits[std::size_t(field)]; }

    QString m_rowid;
    QString m_tableName;
    std::array<QString, FIELD_COUNT> m_fields;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, FIELD_COUNT> m_edits{};
    bool m_initialised = false;
};
