#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class CListCtrlEx;

namespace maintenance {

// "Table info": one schema entry with its CREATE statement split into fields and their declarations.
class CInfoTable : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33355,
        IDC_TYPE = 33358,
        IDC_NAME = 33359,
        IDC_ROOTPAGE = 33360,
        IDC_TBL_NAME = 33361,
        IDC_FIELD_LIST = 33357,
    };

    explicit CInfoTable(QWidget* parent = nullptr);
    ~CInfoTable() override;

    bool OnInitDialog();
    // Fills the field list from m_sql; a piece that yields no part stops it with a box.
    void ParseFields();

    // The fields of a CREATE statement's column list with their declarations. stoppedAt is the number of
    // the first piece that yields no part (-1 when every piece was read); the fields before it are given.
    static std::vector<std::pair<QString, QString>> SplitFields(const QString& sql, int& stoppedAt);

    CListCtrlEx& list() const { return *m_list; }

    QString m_type;
    QString m_name;
    QString m_tblName;
    QString m_rootpage;
    QString m_sql;

private:
    CListCtrlEx* m_list = nullptr;
};

} // namespace maintenance
