#pragma once

#include <QPointer>
#include <QTableView>

class NewRowModel;

// The line under a result grid in which a new row is typed: the grid's columns, as wide as
// the grid's and scrolled with it, the row header marked "*". Cells are edited as in the grid
// (Tab and Shift+Tab move on). Enter asks for the row to be added (on an editor too: once its
// text is taken), Escape drops the row (on an editor it first drops the text being typed), and
// the keyboard going to another part of the window says that the line was left.
class NewRowLine final : public QTableView
{
    Q_OBJECT

public:
    NewRowLine(QTableView* grid, NewRowModel* model, QWidget* parent = nullptr);
    ~NewRowLine() override;

    // Puts the keyboard in the line and starts editing the column.
    void editColumn(int column);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();
    void dropped();
    void left();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Enter or Escape pressed on the line itself, not in an editor.
    bool isLineKey(const QKeyEvent* event) const;
    void followGrid();
    void onFocusChanged(QWidget* old, QWidget* now);

    QPointer<QTableView> m_grid;
};
