#include "ScriptedPrompter.h"

std::optional<QString> ScriptedPrompter::chooseFile(QWidget*)
{
    asked.append(QStringLiteral("<open dialog>"));
    return files.isEmpty() ? std::nullopt : files.takeFirst();
}

void ScriptedPrompter::inform(QWidget*, const QString& message, const QString& details)
{
    asked.append(message);
    informedDetails.append(details);
}

bool ScriptedPrompter::confirm(QWidget*, const QString& message, const QString&, const QString&, const QString&)
{
    asked.append(message);
    return !confirmations.isEmpty() && confirmations.takeFirst();
}

Prompter::OpenTransactionChoice ScriptedPrompter::askAboutOpenTransaction(QWidget*)
{
    asked.append(QStringLiteral("<open transaction>"));
    return transactionChoices.isEmpty() ? OpenTransactionChoice::RollBack : transactionChoices.takeFirst();
}

std::optional<Prompter::ExportTarget> ScriptedPrompter::chooseExportFile(QWidget*, bool)
{
    asked.append(QStringLiteral("<export dialog>"));
    return exportTargets.isEmpty() ? std::nullopt : exportTargets.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseValueFile(QWidget*)
{
    asked.append(QStringLiteral("<save value dialog>"));
    return valueFiles.isEmpty() ? std::nullopt : valueFiles.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseValueSourceFile(QWidget*)
{
    asked.append(QStringLiteral("<value source dialog>"));
    return valueSourceFiles.isEmpty() ? std::nullopt : valueSourceFiles.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseNewDatabaseFile(QWidget*)
{
    asked.append(QStringLiteral("<new database dialog>"));
    return newDatabaseFiles.isEmpty() ? std::nullopt : newDatabaseFiles.takeFirst();
}

std::optional<QString> ScriptedPrompter::askText(QWidget*, const QString& title, const QString&, const QString&)
{
    asked.append(title);
    return texts.isEmpty() ? std::nullopt : texts.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseSqlFile(QWidget*)
{
    asked.append(QStringLiteral("<open sql dialog>"));
    return sqlFiles.isEmpty() ? std::nullopt : sqlFiles.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseSqlSaveFile(QWidget*, const QString&)
{
    asked.append(QStringLiteral("<save sql dialog>"));
    return sqlFiles.isEmpty() ? std::nullopt : sqlFiles.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseExportPath(QWidget*, const QString& filter)
{
    asked.append(QStringLiteral("<export dialog>"));
    exportFilters.append(filter);
    return exportPaths.isEmpty() ? std::nullopt : exportPaths.takeFirst();
}

std::optional<QString> ScriptedPrompter::chooseImportFile(QWidget*, bool)
{
    asked.append(QStringLiteral("<import dialog>"));
    return importFiles.isEmpty() ? std::nullopt : importFiles.takeFirst();
}
