#pragma once

#include <QString>

#include <optional>

class QWidget;

// The questions the application puts to the user: the open dialog, alerts and
// confirmations. The program answers them with real dialogs; tests script them.
class Prompter
{
public:
    enum class OpenTransactionChoice { Commit, RollBack, Stay };

    // Where an export goes, and for CSV the separator the user chose.
    struct ExportTarget
    {
        QString path;
        char separator = ',';
    };

    virtual ~Prompter();

    // The file the user picked, or nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseFile(QWidget* parent) = 0;
    // An informational alert with a single button.
    virtual void inform(QWidget* parent, const QString& message, const QString& details) = 0;
    // True when the user pressed the default button.
    virtual bool confirm(QWidget* parent, const QString& message, const QString& details, const QString& acceptText,
                         const QString& rejectText) = 0;
    // The console left a transaction open and its file is about to be let go: commit it,
    // roll it back, or stay with the file. Without an answer of its own a prompter rolls
    // back, as letting the file go always has.
    virtual OpenTransactionChoice askAboutOpenTransaction(QWidget* parent);
    // The file to export to (CSV or SQL statements); nothing when cancelled, which is what a
    // prompter without an answer of its own gives.
    virtual std::optional<ExportTarget> chooseExportFile(QWidget* parent, bool sql);
    // The file to save a value to; nothing when cancelled (and by default).
    virtual std::optional<QString> chooseValueFile(QWidget* parent);
    // The file whose bytes become a value; nothing when cancelled (and by default).
    virtual std::optional<QString> chooseValueSourceFile(QWidget* parent);
    // Where a new, empty database is to be made; nothing when cancelled (and by default).
    virtual std::optional<QString> chooseNewDatabaseFile(QWidget* parent);
    // The .sql file to open into a tab, or to save a tab to (`suggested`: its file so far);
    // nothing when cancelled (and by default).
    virtual std::optional<QString> chooseSqlFile(QWidget* parent);
    virtual std::optional<QString> chooseSqlSaveFile(QWidget* parent, const QString& suggested);
    // A line of text, `current` offered to be changed; nothing when cancelled (and by default).
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& current);
    // The file to export to in a format of one kind of file, which `filter` names as a file
    // dialog's filter ("JSON (*.json)"); nothing when cancelled (and by default).
    virtual std::optional<QString> chooseExportPath(QWidget* parent, const QString& filter);
    // The file to import rows from (CSV or TSV, or JSON); nothing when cancelled (and by default).
    virtual std::optional<QString> chooseImportFile(QWidget* parent, bool json);
};
