#include "db/SchemaScript.h"

QStringList SchemaScript::statements() const
{
    if (isEmpty())
        return {};
    QStringList all = before;
    if (transaction)
        all.append(QString::fromLatin1(kBegin));
    all.append(body);
    if (transaction)
        all.append(QString::fromLatin1(kCommit));
    all.append(after);
    return all;
}

QString SchemaScript::text() const
{
    QString script;
    for (const QString& statement : statements())
        script += statement + QStringLiteral(";\n");
    return script;
}
