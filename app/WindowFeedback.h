#pragma once

// Hands the window effects (views/WindowEffects) to MiscTool's window feedback, which
// knows no widgets. It happens by itself as the program loads: whatever links the
// library has the effects, whether or not it builds the main interface.
class WindowFeedback final
{
public:
    WindowFeedback() = delete;

    // Installs the effects; the loading does it already, so calling it again changes nothing.
    static void install();
};
