#pragma once

#include <QListWidget>
#include <QPoint>

// The number the rest of the program knows the list box's context-menu request by.
inline constexpr int LBX_CONTEXTMENU = 33700;

// A plain list box that passes context-menu requests on to whoever owns it, and whose right button
// changes neither the selection nor the current row.
class CListBoxEx : public QListWidget {
    Q_OBJECT
public:
    explicit CListBoxEx(QWidget* parent = nullptr);

signals:
    // LBX_CONTEXTMENU: a context menu was asked for at this screen point.
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
