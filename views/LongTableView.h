#pragma once

#include "views/HoverTableView.h"

#include <QPointer>

class QScrollBar;
class RowWindowModel;

// A HoverTableView that scrolls through the whole list of a RowWindowModel, however long,
// one row at a time. The view's own vertical scroll bar only spans the model's window of
// rows; it stays hidden and still drives the scrolling (wheel, keys, scrollTo). In its place
// a scroll bar over the whole list stands where Qt would put the native one. As the view
// nears either edge of the window the window is moved so that the view sits in its middle
// again, keeping the same row of the whole list at the top and the selection on the same
// rows of the whole list. With any other model it behaves exactly as a HoverTableView.
class LongTableView : public HoverTableView
{
    Q_OBJECT

public:
    explicit LongTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The row of the whole list at the top of the viewport; for other models, the top model row.
    qint64 topWholeRow() const;
    // Scrolls so that the row of the whole list is at the top (or as near as the end allows).
    void scrollToWholeRow(qint64 row);
    // A widget pinned under the rows, above the horizontal scroll bar, as wide as the row
    // headers and the rows together: while it is shown the rows make room for it, so it
    // covers none. The view takes it as its child.
    void setFooter(QWidget* footer);
    QWidget* footer() const;

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void connectWindowModel();
    void useWholeListScrolling(bool use);
    int rowsThatFit() const;
    qint64 lastTopWholeRow() const;
    qint64 centredTopInWindow() const;

    void updateWholeListBar();
    void syncWholeListBarValue();
    void reserveRoomForWholeListBar();
    void layOutWholeListBar();
    void layOutFooter();

    void followNativeScrolling();
    bool isNearWindowEdge(int firstRow, int lastRow) const;
    bool isViewNearWindowEdge() const;
    void recentreWindowIfNearEdge();
    void recentreWindowOnCurrentIfNearEdge();
    void scrollToWholeListBarValue(int value);
    void followWindowMove(qint64 start, qint64 delta);
    void shiftSelectionBy(qint64 rows);
    QModelIndex shiftedIndex(const QModelIndex& index, qint64 rows) const;
    QModelIndex moveToEndOfList(Qt::Edge edge);

    QPointer<RowWindowModel> m_windowModel;
    QList<QMetaObject::Connection> m_windowModelConnections;
    QScrollBar* m_wholeListBar = nullptr;
    QWidget* m_cornerSpacer = nullptr;
    QPointer<QWidget> m_footer;
    qint64 m_rowsPerBarUnit = 1;
    // Set while the view moves its scroll bars itself, so that neither echoes the other.
    bool m_adjusting = false;
    bool m_recentrePending = false;
    bool m_nativeScrollingSaved = false;
    Qt::ScrollBarPolicy m_savedVerticalPolicy = Qt::ScrollBarAsNeeded;
    ScrollMode m_savedVerticalScrollMode = ScrollPerItem;
};
