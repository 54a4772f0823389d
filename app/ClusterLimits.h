#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QWidget;

// While a database reached over the network (a dqlite cluster's) is open, the commands that
// need a file, or change the schema through a file's tools, are disabled, each saying why in
// its tooltip; the structure panel, which reads a file's schema, says so in place of its tree.
// The commands' own controllers go on enabling and disabling them meanwhile: the actions sit
// in a disabled group, which keeps them off and gives them back their own state afterwards.
class ClusterLimits final : public QObject
{
    Q_OBJECT

public:
    explicit ClusterLimits(QObject* parent = nullptr);

    // `reasonKey` is the text of the reason shown while the command is off.
    void limit(QAction* action, const char* reasonKey);
    // The panel whose content gives way to a notice while the database is remote.
    void setStructureDock(QDockWidget* dock);
    void setRemote(bool remote);
    bool isRemote() const;

private:
    void showNotice(bool shown);

    QActionGroup* m_group;  // child
    QHash<QAction*, QString> m_reasons;   // the text shown while off
    QHash<QAction*, QString> m_ownTips;   // the tooltip each command had before
    QPointer<QDockWidget> m_dock;
    QPointer<QWidget> m_panelContent;     // the dock's own content, put back afterwards
    QLabel* m_notice = nullptr;           // child of the dock
    bool m_remote = false;
};
