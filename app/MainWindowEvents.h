#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// What the main window hears that no single widget handles: files dropped anywhere on it,
// and its becoming the active window again (when the user may have changed its files
// elsewhere).
class MainWindowEvents final : public QObject
{
    Q_OBJECT

public:
    explicit MainWindowEvents(QWidget* window);

    // The local files among dropped URLs; empty when there are none.
    static QStringList localFiles(const QList<QUrl>& urls);

signals:
    void filesDropped(const QStringList& paths);
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInWindow(QObject* watched) const;

    QPointer<QWidget> m_window;
};
