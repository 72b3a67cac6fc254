#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace mapview {
struct ViewState;
}

namespace mapexport {

// The "FILE" page of the tabbed KML dialog: the output file name.
class CKMLFILE : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 481, IDC_LABEL = 1721, IDC_FILENAME = 1720 };

    explicit CKMLFILE(QWidget* parent = nullptr);
    // "tmpfile", or the first 3D project's name (also shown in the edit) while 3D outlines are loaded.
    void OnInitDialog(const mapview::ViewState* view);

    QLineEdit* edit() const { return m_edit; }
    // Follows the edit at every change.
    QString m_fileName;

private:
    QLineEdit* m_edit;
};

} // namespace mapexport
