#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace maintenance {

// The warning before "Empty DB": which tables the database keeps, and whether the SPS files are emptied
// too.
class CInfoEmpty : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 469, IDC_INFO = 1650, IDC_EMPTY_SPS = 1651 };

    CInfoEmpty(const QString& database, QWidget* parent = nullptr);

    bool OnInitDialog();
    void accept() override;
    void reject() override;

    QString m_info;
    // Empty the SPS files too (on by default): the re-created tables restart their rowids at 1, and new
    // lines and swaths would otherwise inherit the old SPS rows.
    int m_emptySps = 1;

private:
    QString m_database;
    QPlainTextEdit* m_infoEdit = nullptr;
    QCheckBox* m_emptySpsBox = nullptr;
};

} // namespace maintenance
