#pragma once

#include "util/Prompter.h"

// Asks with Qt's own dialogs: QFileDialog and QMessageBox.
class DialogPrompter final : public Prompter
{
public:
    std::optional<QString> chooseFile(QWidget* parent) override;
    void inform(QWidget* parent, const QString& message, const QString& details) override;
    bool confirm(QWidget* parent, const QString& message, const QString& details, const QString& acceptText,
                 const QString& rejectText) override;
    OpenTransactionChoice askAboutOpenTransaction(QWidget* parent) override;
    std::optional<ExportTarget> chooseExportFile(QWidget* parent, bool sql) override;
    std::optional<QString> chooseExportPath(QWidget* parent, const QString& filter) override;
    std::optional<QString> chooseValueFile(QWidget* parent) override;
    std::optional<QString> chooseValueSourceFile(QWidget* parent) override;
    std::optional<QString> chooseNewDatabaseFile(QWidget* parent) override;
    std::optional<QString> chooseSqlFile(QWidget* parent) override;
    std::optional<QString> chooseSqlSaveFile(QWidget* parent, const QString& suggested) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& current) override;
    std::optional<QString> chooseImportFile(QWidget* parent, bool json) override;

private:
    // Database files are looked for, and made, where the user last opened or made one.
    static QString lastDatabaseFolder();
    static void rememberDatabaseFolder(const QString& chosenFile);
};
