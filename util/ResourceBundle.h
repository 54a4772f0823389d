#pragma once

#include <QString>

// The application's own resources (table definitions, the sample database),
// found by name through the "bundle" search path. The compiled-in folder is
// always on that path, after any folder a caller put in front of it, so tests
// can supply fixtures of their own.
class ResourceBundle final
{
public:
    ResourceBundle() = delete;

    // Adds the compiled-in folder to the search path unless it is there already.
    static void registerCompiledResources();
    // Path of the resource "name.type", or an empty text when there is none.
    static QString pathForResource(const QString& name, const QString& type);
};
