#include "app/MainInterface.h"
#include "util/DialogPrompter.h"
#include "util/Localizer.h"
#include "util/ResourceBundle.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Herondesk"));
    QApplication::setApplicationName(QStringLiteral("Herondesk"));
    ResourceBundle::registerCompiledResources();
    Localizer::install(app);
    QApplication::setWindowIcon(QIcon(ResourceBundle::pathForResource(QStringLiteral("herondesk"), QStringLiteral("png"))));

    DialogPrompter prompter;
    MainInterface interface(prompter);
    interface.launch();
    return app.exec();
}
