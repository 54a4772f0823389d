#include "browser/TablePicker.h"

#include <QComboBox>
#include <QSignalBlocker>

TablePicker::TablePicker(QObject* parent) : QObject(parent) {}

TablePicker::~TablePicker() = default;

QComboBox* TablePicker::popUp() const
{
    return m_popUp;
}

void TablePicker::setPopUp(QComboBox* popUp)
{
    m_popUp = popUp;
}

bool TablePicker::showNames(const QStringList& tables, const QStringList& views, const QString& preferred)
{
    const QString before = selected();
    m_tables = tables;
    const QStringList names = tables + views;
    m_selected = names.contains(before) ? before : names.contains(preferred) ? preferred : names.value(0);
    if (m_popUp) {
        const QSignalBlocker quiet(m_popUp);
        m_popUp->clear();
        m_popUp->addItems(tables);
        if (!views.isEmpty()) {
            if (!tables.isEmpty())
                m_popUp->insertSeparator(m_popUp->count());
            m_popUp->addItems(views);
        }
        m_popUp->setCurrentIndex(m_selected.isEmpty() ? -1 : m_popUp->findText(m_selected, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    return selected() != before;
}

QString TablePicker::selected() const
{
    if (!m_popUp)
        return m_selected;
    return m_popUp->currentIndex() >= 0 ? m_popUp->currentText() : QString();
}

bool TablePicker::hasSelection() const
{
    return !selected().isEmpty();
}

void TablePicker::clear()
{
    if (m_popUp)
        m_popUp->clear();
    m_selected.clear();
    m_tables.clear();
}

QStringList TablePicker::tables() const
{
    return m_tables;
}
