#include "views/WindowEffects.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Object names of the helpers that shake and flash attach to a window.
const QString kShakeName = QStringLiteral("frame");
const QString kFlashName = QStringLiteral("flash");

// Ends an unfinished shake at once, as if it had run its course, so that the window
// stands where that shake began; then deletes it.
void removeShake(QWidget* window)
{
    auto* previous = window->findChild<QVariantAnimation*>(kShakeName, Qt::FindDirectChildrenOnly);
    if (!previous)
        return;
    if (previous->state() != QAbstractAnimation::Stopped)
        previous->setCurrentTime(previous->totalDuration());
    delete previous;
}

// Moves the window's x linearly from left to right of where it stands, a number of
// times over; when the animation has finished, the window stands where it began.
void startShake(QWidget* window)
{
    constexpr int numberOfShakes = 4;
    constexpr float durationOfShake = 0.1f;  // seconds
    constexpr float vigourOfShake = 0.02f;   // part of the width moved to either side

    const QRect frame = window->frameGeometry();
    const double swing = frame.width() * static_cast<double>(vigourOfShake);
    auto* shake = new QVariantAnimation(window);
    shake->setObjectName(kShakeName);
    shake->setStartValue(frame.x() - swing);
    shake->setEndValue(frame.x() + swing);
    shake->setDuration(qRound(static_cast<double>(durationOfShake) * 1000));
    shake->setLoopCount(numberOfShakes);
    QObject::connect(shake, &QVariantAnimation::valueChanged, window, [window, y = frame.y()](const QVariant& x) {
        window->move(qRound(x.toDouble()), y);
    });
    // On finished, not on every stop: a window deleted mid-shake stops the animation
    // while the window is half destroyed, and it must not be moved then.
    QObject::connect(shake, &QAbstractAnimation::finished, window,
                     [window, origin = frame.topLeft()] { window->move(origin); });
    shake->start();
}

// A white widget over the whole window that lets every click and key through.
QWidget* whiteOverlay(QWidget* window)
{
    auto* overlay = new QWidget(window);
    overlay->setObjectName(kFlashName);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setFocusPolicy(Qt::NoFocus);
    QPalette palette = overlay->palette();
    palette.setColor(QPalette::Window, Qt::white);
    overlay->setPalette(palette);
    overlay->setAutoFillBackground(true);
    overlay->setGeometry(window->rect());
    return overlay;
}

}  // namespace

void WindowEffects::shake(QWidget* window)
{
    removeShake(window);
    startShake(window);
}

void WindowEffects::beep()
{
    QApplication::beep();
}

void WindowEffects::flash()
{
    constexpr int fadeMilliseconds = 150;

    // A program without widgets has no window to flash.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return;
    QWidget* overlay = whiteOverlay(window);
    auto* opacity = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", overlay);
    fade->setDuration(fadeMilliseconds);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QAbstractAnimation::finished, overlay, &QObject::deleteLater);
    overlay->show();
    overlay->raise();
    fade->start();
}
