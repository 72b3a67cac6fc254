#pragma once

#include <QHeaderView>
#include <QPixmap>

#include <vector>

namespace controls {

// The heading row of a CListCtrlEx: sort marks drawn right of the heading text, an optional check
// box in the heading of the first column, and the keyboard modifiers of the last heading click.
class ListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeader(QWidget* parent = nullptr);

    // Section i shows images[marks[i]] right of its text; -1 (or no entry) shows none.
    void setSortMarks(std::vector<QPixmap> images, std::vector<int> marks);
    int sortMark(int logicalIndex) const;
    const std::vector<QPixmap>& sortMarkImages() const { return m_images; }

    void setCheckBoxShown(bool shown);
    bool checkBoxShown() const { return m_checkBoxShown; }
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    // Where the check box stands, in viewport coordinates (empty when not shown).
    QRect checkBoxRect() const;

    // Modifiers held at the last release of the mouse button over the heading.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

signals:
    // The heading check box was clicked.
    void checkBoxClicked();
    // A mouse button went down on the heading (before a drag, resize or click starts).
    void pressed();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect checkBoxRect(const QRect& sectionRect) const;

    std::vector<QPixmap> m_images;
    std::vector<int> m_marks;
    bool m_checkBoxShown = false;
    bool m_checked = false;
    bool m_swallowRelease = false;
    Qt::KeyboardModifiers m_clickModifiers;
};

} // namespace controls
