#include "util/ResourceBundle.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Herondesk"));
    QApplication::setApplicationName(QStringLiteral("Herondesk"));
    ResourceBundle::registerCompiledResources();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Herondesk"));
    window.resize(960, 600);
    window.show();
    return app.exec();
}
