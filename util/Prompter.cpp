#include "util/Prompter.h"

Prompter::~Prompter() = default;

Prompter::OpenTransactionChoice Prompter::askAboutOpenTransaction(QWidget*)
{
    return OpenTransactionChoice::RollBack;
}

std::optional<Prompter::ExportTarget> Prompter::chooseExportFile(QWidget*, bool)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseValueFile(QWidget*)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseValueSourceFile(QWidget*)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseNewDatabaseFile(QWidget*)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseSqlFile(QWidget*)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseSqlSaveFile(QWidget*, const QString&)
{
    return std::nullopt;
}

std::optional<QString> Prompter::askText(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseExportPath(QWidget*, const QString&)
{
    return std::nullopt;
}

std::optional<QString> Prompter::chooseImportFile(QWidget*, bool)
{
    return std::nullopt;
}
