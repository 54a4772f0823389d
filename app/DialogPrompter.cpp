#include "app/DialogPrompter.h"

#include "util/Localizer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kLastFolderKey = QStringLiteral("LAST_DATABASE_FOLDER");

QString databaseFilter()
{
    return Localizer::text("SqliteDatabasesFilter") + QStringLiteral(" (*.sqlite *.sqlite3 *.db *.db3 *.s3db)");
}

}  // namespace

QString DialogPrompter::lastDatabaseFolder()
{
    // The user's home the first time, not whatever folder the program was started from.
    const QString folder = QSettings().value(kLastFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void DialogPrompter::rememberDatabaseFolder(const QString& chosenFile)
{
    QSettings().setValue(kLastFolderKey, QFileInfo(chosenFile).absolutePath());
}

std::optional<QString> DialogPrompter::chooseFile(QWidget* parent)
{
    // SQLite databases first; any file may still be one, so "All files" is offered too.
    const QString filters = databaseFilter() + QStringLiteral(";;") + Localizer::text("AllFilesFilter") + QStringLiteral(" (*)");
    const QString path = QFileDialog::getOpenFileName(parent, Localizer::text("OpenDialogTitle"), lastDatabaseFolder(), filters);
    if (path.isEmpty())
        return std::nullopt;
    rememberDatabaseFolder(path);
    return path;
}

std::optional<QString> DialogPrompter::chooseNewDatabaseFile(QWidget* parent)
{
    QFileDialog dialog(parent, Localizer::text("NewDatabaseTitle"), lastDatabaseFolder(), databaseFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sqlite3"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    rememberDatabaseFolder(path);
    return path;
}

std::optional<QString> DialogPrompter::chooseSqlFile(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, Localizer::text("OpenSqlTitle"), QString(), Localizer::text("SqlFilter"));
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> DialogPrompter::chooseSqlSaveFile(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, Localizer::text("SaveSqlTitle"), suggested, Localizer::text("SqlFilter"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> DialogPrompter::askText(QWidget* parent, const QString& title, const QString& label,
                                               const QString& current)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, current, &accepted);
    return accepted ? std::optional<QString>(text) : std::nullopt;
}

void DialogPrompter::inform(QWidget* parent, const QString& message, const QString& details)
{
    QMessageBox box(QMessageBox::Information, QString(), message, QMessageBox::Ok, parent);
    box.setInformativeText(details);
    box.exec();
}

bool DialogPrompter::confirm(QWidget* parent, const QString& message, const QString& details, const QString& acceptText,
                             const QString& rejectText)
{
    QMessageBox box(QMessageBox::Question, QString(), message, QMessageBox::NoButton, parent);
    box.setInformativeText(details);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    box.addButton(rejectText, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.exec();
    return box.clickedButton() == accept;
}

Prompter::OpenTransactionChoice DialogPrompter::askAboutOpenTransaction(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QString(), Localizer::text("TransactionQuestion"), QMessageBox::NoButton, parent);
    box.setInformativeText(Localizer::text("TransactionQuestionInfo"));
    QPushButton* commit = box.addButton(Localizer::text("Commit"), QMessageBox::AcceptRole);
    QPushButton* rollBack = box.addButton(Localizer::text("RollBack"), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(Localizer::text("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(commit);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == commit)
        return OpenTransactionChoice::Commit;
    return box.clickedButton() == rollBack ? OpenTransactionChoice::RollBack : OpenTransactionChoice::Stay;
}

std::optional<Prompter::ExportTarget> DialogPrompter::chooseExportFile(QWidget* parent, bool sql)
{
    // For CSV the filter chosen is the separator.
    const QString comma = Localizer::text("ExportCsvComma");
    const QString semicolon = Localizer::text("ExportCsvSemicolon");
    const QString tab = Localizer::text("ExportTsv");
    const QString filters = sql ? Localizer::text("ExportSql") : QStringList{comma, semicolon, tab}.join(QStringLiteral(";;"));
    QString chosenFilter;
    const QString path = QFileDialog::getSaveFileName(parent, Localizer::text("ExportDialogTitle"), QDir::homePath(),
                                                      filters, &chosenFilter);
    if (path.isEmpty())
        return std::nullopt;
    return ExportTarget{path, chosenFilter == semicolon ? ';' : chosenFilter == tab ? '\t' : ','};
}

std::optional<QString> DialogPrompter::chooseExportPath(QWidget* parent, const QString& filter)
{
    QString path = QFileDialog::getSaveFileName(parent, Localizer::text("ExportDialogTitle"), QDir::homePath(), filter);
    if (path.isEmpty())
        return std::nullopt;
    // A name typed without an extension gets the format's ("(*.json)").
    const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral("\\(\\*(\\.\\w+)\\)")).match(filter);
    if (suffix.hasMatch() && QFileInfo(path).suffix().isEmpty())
        path += suffix.captured(1);
    return path;
}

std::optional<QString> DialogPrompter::chooseValueSourceFile(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, Localizer::text("ValueSourceTitle"), QDir::homePath());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DialogPrompter::chooseValueFile(QWidget* parent)
{
    const QString path = QFileDialog::getSaveFileName(parent, Localizer::text("ValueSaveTitle"), QDir::homePath());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DialogPrompter::chooseImportFile(QWidget* parent, bool json)
{
    const QString filter = Localizer::text(json ? "JsonFilesFilter" : "DelimitedFilesFilter") + QStringLiteral(";;") +
                           Localizer::text("AllFilesFilter") + QStringLiteral(" (*)");
    const QString path = QFileDialog::getOpenFileName(parent, Localizer::text("ImportDialogTitle"), QString(), filter);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
