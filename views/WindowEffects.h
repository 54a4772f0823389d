#pragma once

class QWidget;

// The window's wordless feedback for a refused attempt: a sideways shake, the alert sound
// and a short white flash.
class WindowEffects final
{
public:
    WindowEffects() = delete;

    // Shakes the window sideways a few times (four swings of 0.1 s, 2 % of its width to
    // either side); it ends where it began. A shake under way is ended first.
    static void shake(QWidget* window);
    static void beep();
    // A short white flash over the active window, if there is one.
    static void flash();
};
