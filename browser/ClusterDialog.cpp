#include "browser/ClusterDialog.h"

#include "db/RemoteDatabase.h"
#include "util/Localizer.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

ClusterDialog::ClusterDialog(QWidget* parent)
    : QDialog(parent)
    , m_servers(new QLineEdit(this))
    , m_database(new QLineEdit(this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("clusterDialog"));
    setWindowTitle(Localizer::text("ClusterDialogTitle"));
    m_servers->setObjectName(QStringLiteral("clusterServersField"));
    m_servers->setPlaceholderText(QStringLiteral("10.0.0.1:9001, 10.0.0.2:9001"));
    // Room for a few servers' addresses without scrolling.
    m_servers->setMinimumWidth(m_servers->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    m_database->setObjectName(QStringLiteral("clusterDatabaseField"));
    m_problem->setObjectName(QStringLiteral("clusterDialogProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: red"));
    m_problem->hide();
    auto* form = new QFormLayout;
    form->addRow(Localizer::text("ClusterServersLabel"), m_servers);
    form->addRow(Localizer::text("ClusterDatabaseLabel"), m_database);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Localizer::text("ClusterConnect"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ClusterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
}

QString ClusterDialog::address() const
{
    QStringList servers;
    for (const QString& server : m_servers->text().split(u',', Qt::SkipEmptyParts))
        if (!server.trimmed().isEmpty())
            servers.append(server.trimmed());
    return QStringLiteral("dqlite://%1/%2").arg(servers.join(u','), m_database->text().trimmed());
}

void ClusterDialog::accept()
{
    // Making the database connects nothing: it only reads the address.
    QString whyNot;
    if (!RemoteDatabase::open(address(), whyNot)) {
        m_problem->setText(whyNot);
        m_problem->show();
        return;
    }
    QDialog::accept();
}
