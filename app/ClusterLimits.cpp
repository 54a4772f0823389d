#include "app/ClusterLimits.h"

#include "util/Localizer.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>

ClusterLimits::ClusterLimits(QObject* parent)
    : QObject(parent), m_group(new QActionGroup(this))
{
    // Not a choice between the actions: each keeps its own check state.
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
}

void ClusterLimits::limit(QAction* action, const char* reasonKey)
{
    if (!action)
        return;
    m_group->addAction(action);
    m_reasons.insert(action, Localizer::text(reasonKey));
    connect(action, &QObject::destroyed, this, [this, action] {
        m_reasons.remove(action);
        m_ownTips.remove(action);
    });
}

void ClusterLimits::setStructureDock(QDockWidget* dock)
{
    m_dock = dock;
    m_panelContent = dock ? dock->widget() : nullptr;
}

bool ClusterLimits::isRemote() const
{
    return m_remote;
}

void ClusterLimits::setRemote(bool remote)
{
    if (remote == m_remote)
        return;
    m_remote = remote;
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it) {
        QAction* action = it.key();
        if (remote) {
            m_ownTips.insert(action, action->toolTip());
            action->setToolTip(it.value());
            action->setStatusTip(it.value());
        } else {
            action->setToolTip(m_ownTips.take(action));
            action->setStatusTip(QString());
        }
    }
    // Off as a group: whatever their controllers set meanwhile, they come back as set.
    m_group->setEnabled(!remote);
    showNotice(remote);
}

void ClusterLimits::showNotice(bool shown)
{
    if (!m_dock || !m_panelContent)
        return;
    if (!m_notice) {
        m_notice = new QLabel(Localizer::text("ClusterNoStructure"), m_dock);
        m_notice->setObjectName(QStringLiteral("structureUnavailableLabel"));
        m_notice->setWordWrap(true);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setMargin(12);
        m_notice->setEnabled(false);  // greyed, as a placeholder
        m_notice->hide();
    }
    // The dock keeps both as its children; only the one set shows.
    m_dock->setWidget(shown ? static_cast<QWidget*>(m_notice) : m_panelContent.data());
    m_notice->setVisible(shown);
    m_panelContent->setVisible(!shown);
}
