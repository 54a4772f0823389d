#include "app/MainWindowEvents.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

MainWindowEvents::MainWindowEvents(QWidget* window) : QObject(window), m_window(window)
{
    // Drops land on whatever widget is under the pointer (the console, the tables...): the
    // filter sits on the application and takes those meant for this window.
    window->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

QStringList MainWindowEvents::localFiles(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool MainWindowEvents::isInWindow(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return m_window && widget && widget->window() == m_window;
}

bool MainWindowEvents::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (auto* drag = static_cast<QDragMoveEvent*>(event); isInWindow(watched) && drag->mimeData()->hasUrls() &&
                                                               !localFiles(drag->mimeData()->urls()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (auto* drop = static_cast<QDropEvent*>(event); isInWindow(watched) && drop->mimeData()->hasUrls()) {
            const QStringList paths = localFiles(drop->mimeData()->urls());
            if (!paths.isEmpty()) {
                drop->acceptProposedAction();
                emit filesDropped(paths);
                return true;
            }
        }
        break;
    case QEvent::ActivationChange:
        if (watched == m_window && m_window->isActiveWindow())
            emit activated();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
