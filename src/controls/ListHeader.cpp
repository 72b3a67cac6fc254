/*
 * Paints each heading section in layers and sorts out mouse clicks between an optional check box
 * in logical section 0 and the ordinary header behaviour. One rectangle calculation serves both
 * painting and hit testing, so the box reacts exactly where it is drawn. A press on the box never
 * reaches QHeaderView, and a flag carries that decision over to the matching release. The box does
 * not toggle itself: a click only emits a signal, and its state changes through setChecked.
 */
#include "controls/ListHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

namespace controls {

ListHeader::ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ListHeader::setSortMarks(std::vector<QPixmap> images, std::vector<int> marks) {
    m_images = std::move(images);
    m_marks = std::move(marks);
    viewport()->update();
}

// Gives -1 for a section beyond the marks, so the vector may be shorter than the number of
// columns.
int ListHeader::sortMark(int logicalIndex) const {
    if (logicalIndex < 0 || logicalIndex >= int(m_marks.size())) return -1;
    return m_marks[size_t(logicalIndex)];
}

void ListHeader::setCheckBoxShown(bool shown) {
    m_checkBoxShown = shown;
    viewport()->update();
}

void ListHeader::setChecked(bool checked) {
    if (m_checked == checked) return;
    m_checked = checked;
    viewport()->update();
}

// Centres the indicator vertically: in a section 24 pixels high, a 14-pixel indicator starts 5
// below the top.
QRect ListHeader::checkBoxRect(const QRect& sectionRect) const {
    QStyleOptionButton option;
    option.initFrom(this);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const int x = sectionRect.left() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int y = sectionRect.top() + (sectionRect.height() - indicator.height()) / 2;
    return QRect(x, y, indicator.width(), indicator.height());
}

// Uses the section's viewport position, so the hit area follows horizontal scrolling; the empty
// result contains no point, which turns off box clicks.
QRect ListHeader::checkBoxRect() const {
    if (!m_checkBoxShown || count() == 0 || isSectionHidden(0)) return {};
    const QRect section(sectionViewportPosition(0), 0, sectionSize(0), viewport()->height());
    return checkBoxRect(section);
}

void ListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;

    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    QStyleOptionHeader label = option;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    if (m_checkBoxShown && logicalIndex == 0) {
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = checkBoxRect(rect);
        box.state |= m_checked ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        label.rect.setLeft(box.rect.right() + 4);
    }
    const int mark = sortMark(logicalIndex);
    // A mark without a matching image is skipped here, so images and marks need not agree in size.
    if (mark >= 0 && mark < int(m_images.size())) {
        // The mark stands right of the text, which gives way to it.
        const QPixmap& image = m_images[size_t(mark)];
        // right() is the last pixel inside: for a section spanning 0 to 99 and a 10-pixel image, x
        // is 87 and the label ends at 85. A section too narrow for the image shows none.
        const int x = rect.right() - image.width() - 2;
        const int y = rect.top() + (rect.height() - image.height()) / 2;
        if (x > rect.left()) painter->drawPixmap(x, y, image);
        label.rect.setRight(std::max(label.rect.left(), x - 2));
    }
    label.icon = QIcon();
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
}

void ListHeader::mousePressEvent(QMouseEvent* event) {
    emit pressed();
    if (event->button() == Qt::LeftButton && checkBoxRect().contains(event->position().toPoint())) {
        // The check box is a control of its own: its click neither sorts nor starts a drag.
        m_swallowRelease = true;
        event->accept();
        emit checkBoxClicked();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void ListHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (m_swallowRelease) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    // Stored before the base call, because QHeaderView emits its click signal from there and a
    // slot may read clickModifiers().
    m_clickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

void ListHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    emit pressed();
    if (checkBoxRect().contains(event->position().toPoint())) {
        // A quick second click on the box is a second click, not a divider double-click.
        m_swallowRelease = true;
        event->accept();
        emit checkBoxClicked();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace controls

#include "moc_ListHeader.cpp"
