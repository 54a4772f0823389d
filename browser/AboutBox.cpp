#include "browser/AboutBox.h"

#include "util/Localizer.h"

#include <QMessageBox>

#include <sqlite3.h>

QString AboutBox::text()
{
    return Localizer::text("AboutText")
        .arg(QStringLiteral(HERONDESK_VERSION), QString::fromUtf8(sqlite3_libversion()), QString::fromLatin1(qVersion()));
}

void AboutBox::show(QWidget* parent)
{
    QMessageBox::about(parent, Localizer::text("ActionAbout"), text());
}
