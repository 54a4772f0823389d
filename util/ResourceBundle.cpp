#include "util/ResourceBundle.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSearchPrefix = QStringLiteral("bundle");
const QString kCompiledFolder = QStringLiteral(":/bundle");

}  // namespace

void ResourceBundle::registerCompiledResources()
{
    if (!QDir::searchPaths(kSearchPrefix).contains(kCompiledFolder))
        QDir::addSearchPath(kSearchPrefix, kCompiledFolder);
}

QString ResourceBundle::pathForResource(const QString& name, const QString& type)
{
    registerCompiledResources();
    const QFileInfo resource(kSearchPrefix + QLatin1Char(':') + name + QLatin1Char('.') + type);
    return resource.isFile() ? resource.absoluteFilePath() : QString();
}
