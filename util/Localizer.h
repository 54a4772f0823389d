#pragma once

#include <QString>

class QCoreApplication;

// Every text the user sees is named by a key and looked up in the compiled-in
// translations; a key without a text shows as the key itself.
class Localizer final
{
public:
    Localizer() = delete;

    // Loads the translations into the application; call once at start.
    static void install(QCoreApplication& application);
    static QString text(const char* key);
    static QString text(const QString& key);
};
