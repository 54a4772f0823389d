#include "db/RemoteDatabase.h"

#include "util/Localizer.h"

#include <QHash>
#include <QMutex>

namespace {
struct Schemes
{
    QMutex mutex;
    QHash<QString, RemoteDatabase::Opener> openers;
};

// Made on first use: clients register while the program loads, in no fixed order.
Schemes& schemes()
{
    static Schemes registered;
    return registered;
}

QString schemeOf(const QString& address)
{
    const qsizetype end = address.indexOf(QStringLiteral("://"));
    return end > 0 ? address.left(end).toLower() : QString();
}

RemoteDatabase::Opener openerFor(const QString& address)
{
    Schemes& all = schemes();
    QMutexLocker lock(&all.mutex);
    return all.openers.value(schemeOf(address));
}
}  // namespace

RemoteDatabase::~RemoteDatabase() = default;

void RemoteDatabase::registerScheme(const QString& scheme, Opener opener)
{
    Schemes& all = schemes();
    QMutexLocker lock(&all.mutex);
    all.openers.insert(scheme.toLower(), std::move(opener));
}

bool RemoteDatabase::isRemoteAddress(const QString& text)
{
    return bool(openerFor(text));
}

std::unique_ptr<RemoteDatabase> RemoteDatabase::open(const QString& address, QString& whyNot)
{
    const Opener opener = openerFor(address);
    if (!opener) {
        whyNot = Localizer::text("RemoteSchemeUnknown").arg(address);
        return nullptr;
    }
    return opener(address, whyNot);
}

QString RemoteDatabase::displayNameOf(const QString& address)
{
    QString whyNot;
    const std::unique_ptr<RemoteDatabase> database = open(address, whyNot);
    return database ? database->displayName() : QString();
}
