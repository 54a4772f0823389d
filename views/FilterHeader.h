#pragma once

#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QKeyEvent;
class QLineEdit;

// A horizontal header with a row of text fields under the column titles, one per column,
// for filtering. The fields follow their sections as columns are resized, moved or
// scrolled. filtersChanged tells the texts once typing has paused, so that a long table is
// not queried at every keystroke. Escape in a field gives the keyboard back to the table,
// and the keys of the table's own actions stay with the field while it has the cursor.
class FilterHeader final : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int kTypingPauseMs = 350;

    explicit FilterHeader(QWidget* parent = nullptr);

    QStringList filters() const;  // one per column, in the model's order
    void clearFilters();
    // Puts these texts into the fields (one per column, in the model's order) without
    // telling filtersChanged: the filters already apply.
    void setFilters(const QStringList& filters);
    void setFiltersEnabled(bool enabled);
    // Puts the cursor in the column's field, its text selected; false when it has none to take it.
    bool focusFilter(int column);

    QSize sizeHint() const override;

signals:
    void filtersChanged(const QStringList& filters);

protected:
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void matchFieldsToSections();
    void placeFields();
    int fieldHeight() const;
    bool isTableActionKey(const QKeyEvent& event) const;

    QList<QPointer<QLineEdit>> m_fields;
    QTimer m_typingPause;
    bool m_enabled = true;
    int m_fieldHeight;
};
