#include "app/AppDelegate.h"
#include "app/MainInterface.h"
#include "app/DialogPrompter.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainInterface::prepareApplication(app);

    DialogPrompter prompter;
    MainInterface interface(prompter);
    interface.launch();
    // Files named on the command line (the desktop entry passes them) are listed and the last
    // is selected, once the window is up; without any, a first start selects the sample.
    // With --read-only they open read-only.
    QStringList files = QApplication::arguments().mid(1);
    const bool readOnly = files.removeAll(QStringLiteral("--read-only")) > 0;
    QTimer::singleShot(0, &app, [&interface, files, readOnly] { interface.openFiles(files, readOnly); });
    const int code = app.exec();
    if (!interface.appDelegate()->finishWork()) {
        // The worker is caught where nothing stops it (a journal on a file system that does
        // not answer, say): the process ends without it, its settings written first. SQLite's
        // journal keeps the file whole.
        QSettings().sync();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
