#include "app/MainInterface.h"
#include "util/DialogPrompter.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainInterface::prepareApplication(app);

    DialogPrompter prompter;
    MainInterface interface(prompter);
    interface.launch();
    // Files named on the command line (the desktop entry passes them) are listed and the last
    // is selected, once the window is up.
    const QStringList files = QApplication::arguments().mid(1);
    QTimer::singleShot(0, &app, [&interface, files] { interface.openFiles(files); });
    return app.exec();
}
