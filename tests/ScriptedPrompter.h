#pragma once

#include "util/Prompter.h"

#include <QList>
#include <QStringList>

// Answers the application's questions from a script and records what was asked.
class ScriptedPrompter final : public Prompter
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

    QList<std::optional<QString>> files;  // the next open dialogs' answers; nothing = cancel
    QList<bool> confirmations;            // the next confirmations' answers
    QList<OpenTransactionChoice> transactionChoices;  // the next transaction questions' answers
    QList<std::optional<ExportTarget>> exportTargets;  // the next export dialogs' answers
    QList<std::optional<QString>> exportPaths;         // the next answers for other export formats
    QStringList exportFilters;                         // what those dialogs offered, in order
    QList<std::optional<QString>> valueFiles;           // the next "save the value" dialogs' answers
    QList<std::optional<QString>> valueSourceFiles;     // the next "read a value from a file" dialogs' answers
    QList<std::optional<QString>> newDatabaseFiles;     // the next "new database" dialogs' answers
    QList<std::optional<QString>> texts;                // the next text questions' answers
    QList<std::optional<QString>> sqlFiles;             // the next .sql open and save dialogs' answers
    QList<std::optional<QString>> importFiles;          // the next "import from" dialogs' answers
    QStringList asked;                    // each question's message, in order
    QStringList informedDetails;          // the details of each message informed of, in order
};
