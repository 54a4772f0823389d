#include "util/DialogPrompter.h"

#include "util/Localizer.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

std::optional<QString> DialogPrompter::chooseFile(QWidget* parent)
{
    // Any file may be a database: no type filter. The dialog starts in the user's home,
    // not in whatever folder the program happened to be started from.
    const QString path = QFileDialog::getOpenFileName(parent, Localizer::text("OpenDialogTitle"), QDir::homePath());
    if (path.isEmpty())
        return std::nullopt;
    return path;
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

std::optional<QString> DialogPrompter::chooseValueFile(QWidget* parent)
{
    const QString path = QFileDialog::getSaveFileName(parent, Localizer::text("ValueSaveTitle"), QDir::homePath());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
