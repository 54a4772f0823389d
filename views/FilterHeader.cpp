#include "views/FilterHeader.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

FilterHeader::FilterHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_fieldHeight(QLineEdit().sizeHint().height())
{
    setSectionsClickable(true);
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, [this] { emit filtersChanged(filters()); });
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::placeFields);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::placeFields);
    // Not while the header is being reset: its sections are not in order yet.
    connect(this, &QHeaderView::sectionCountChanged, this, &FilterHeader::matchFieldsToSections, Qt::QueuedConnection);
    // The table moves the titles with its horizontal scroll bar through setOffset(), which
    // is not virtual: the fields follow the same bar. The table's own connection comes
    // first, so the titles have moved when the fields are placed.
    if (auto* table = qobject_cast<QAbstractScrollArea*>(parent))
        connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterHeader::placeFields);
}

QStringList FilterHeader::filters() const
{
    QStringList texts;
    for (const QPointer<QLineEdit>& field : m_fields)
        texts.append(field ? field->text() : QString());
    return texts;
}

void FilterHeader::clearFilters()
{
    for (const QPointer<QLineEdit>& field : m_fields) {
        if (field)
            field->clear();
    }
    m_typingPause.stop();
}

void FilterHeader::setFilters(const QStringList& filters)
{
    for (qsizetype column = 0; column < m_fields.size(); ++column) {
        if (m_fields[column])
            m_fields[column]->setText(filters.value(column));
    }
    m_typingPause.stop();
}

void FilterHeader::setFiltersEnabled(bool enabled)
{
    m_enabled = enabled;
    for (const QPointer<QLineEdit>& field : m_fields) {
        if (field)
            field->setEnabled(enabled);
    }
}

bool FilterHeader::focusFilter(int column)
{
    QLineEdit* field = m_fields.value(column);
    if (!field || !field->isVisible() || !field->isEnabled())
        return false;
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
    return true;
}

QSize FilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + fieldHeight());
    return size;
}

void FilterHeader::updateGeometries()
{
    // The titles keep the top; the fields take the room below them.
    setViewportMargins(0, 0, 0, fieldHeight());
    QHeaderView::updateGeometries();
    placeFields();
}

void FilterHeader::matchFieldsToSections()
{
    while (m_fields.size() > count())
        delete m_fields.takeLast();
    while (m_fields.size() < count()) {
        auto* field = new QLineEdit(this);
        field->setPlaceholderText(tr("Filter"));
        field->setClearButtonEnabled(true);
        field->setEnabled(m_enabled);
        connect(field, &QLineEdit::textEdited, &m_typingPause, qOverload<>(&QTimer::start));
        field->installEventFilter(this);
        field->show();
        m_fields.append(field);
    }
    placeFields();
}

void FilterHeader::placeFields()
{
    const int top = viewport()->geometry().bottom() + 1;
    for (int logical = 0; logical < m_fields.size(); ++logical) {
        QLineEdit* field = m_fields[logical];
        if (!field)
            continue;
        field->setGeometry(sectionViewportPosition(logical) + viewport()->x(), top, sectionSize(logical), fieldHeight());
        field->setVisible(!isSectionHidden(logical));
    }
}

int FilterHeader::fieldHeight() const
{
    return m_fieldHeight;
}


bool FilterHeader::eventFilter(QObject* watched, QEvent* event)
{
    const bool escape = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride
                            ? static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
                            : false;
    // The field is inside the table: the table's shortcuts (Set to NULL, Insert Row...)
    // would fire, and a window's Escape would keep the cursor in the field.
    if (event->type() == QEvent::ShortcutOverride && (escape || isTableActionKey(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && escape && parentWidget()) {
        parentWidget()->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QHeaderView::eventFilter(watched, event);
}

bool FilterHeader::isTableActionKey(const QKeyEvent& event) const
{
    if (!parentWidget())
        return false;
    const QKeySequence keys(event.keyCombination());
    for (const QAction* action : parentWidget()->actions()) {
        if (action->shortcuts().contains(keys))
            return true;
    }
    return false;
}
