#pragma once

#include <QAbstractTableModel>

// A table model whose rows are a window onto a longer list: model row r stands for row
// windowStart() + r of the whole list. Qt's item views keep an entry per row and add row
// heights up in int, which costs memory in proportion to the rows and overflows near
// 70 million rows; a window of a bounded number of rows avoids both. A view that knows this
// class (LongTableView) maps its scroll bar onto the whole list and moves the window as
// the user scrolls.
class RowWindowModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kDefaultWindowRows = 100000;

    explicit RowWindowModel(QObject* parent = nullptr);
    ~RowWindowModel() override;

    // The most rows the window holds; changing it resets the model.
    int windowCapacity() const;
    void setWindowCapacity(int rows);

    qint64 totalRows() const;
    qint64 windowStart() const;
    // The row of the whole list that a model row stands for.
    qint64 wholeRow(int modelRow) const;
    // The model row that stands for a row of the whole list; -1 when it is outside the window.
    int modelRow(qint64 wholeRow) const;

    // Moves the window so that it starts at `start`, clamped so that it stays full. The row
    // count stays the same: every cell changes (dataChanged over the window, and the
    // vertical header), and windowMoved tells by how many rows the window moved.
    void setWindowStart(qint64 start);

    int rowCount(const QModelIndex& parent = QModelIndex()) const final;
    // Vertical headers number the rows of the whole list from 1; everything else as the base.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void totalRowsChanged(qint64 total);
    // `delta` = new start - old start; a model row r now shows what model row r + delta showed.
    void windowMoved(qint64 start, qint64 delta);

protected:
    // Changes the length of the whole list. Rows that come into or leave the window are
    // announced with the usual insert and remove notifications; the window stays where it is
    // unless the list now ends inside it. Then it is pulled up until it is full again (or
    // starts at the top): the rows above it come in as rows inserted at model row 0, so the
    // rows that stay keep their persistent indexes and no windowMoved is sent.
    void setTotalRows(qint64 total);
    // For use between a subclass's beginResetModel and endResetModel: the list starts over
    // with `total` rows and the window at its top. Sends no notification of its own.
    void resetRows(qint64 total);

private:
    int windowRows() const;
    qint64 lastWindowStart() const;
    void growTo(qint64 total);
    void shrinkTo(qint64 total);

    qint64 m_totalRows = 0;
    qint64 m_windowStart = 0;
    int m_capacity = kDefaultWindowRows;
};
