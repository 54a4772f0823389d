#include "util/Localizer.h"

#include <QCoreApplication>
#include <QTranslator>

void Localizer::install(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral(":/i18n/herondesk_en.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

QString Localizer::text(const char* key)
{
    return qtTrId(key);
}

QString Localizer::text(const QString& key)
{
    return qtTrId(key.toUtf8().constData());
}
