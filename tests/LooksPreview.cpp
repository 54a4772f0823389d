// Runs Herondesk as app/main.cpp does, with a dark palette put in place once the window is
// up, as a desktop that switches to dark at run time would: for looking at how the windows
// draw on a dark palette, which Qt on Linux offers no switch for. Not a test.
#include "app/MainInterface.h"
#include "app/DialogPrompter.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

namespace {

QPalette darkPalette()
{
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2A, 0x2A, 0x2A);
    const QColor text(0xEE, 0xEE, 0xEE);
    const QColor dimText(0x80, 0x80, 0x80);
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimText);
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x5A, 0xA8, 0xF0));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimText);
    return palette;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainInterface::prepareApplication(app);

    DialogPrompter prompter;
    MainInterface interface(prompter);
    interface.launch();
    QTimer::singleShot(0, &app, [] { QApplication::setPalette(darkPalette()); });
    return app.exec();
}
