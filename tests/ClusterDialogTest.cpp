// The dialog that asks where a cluster's database is takes only an address that can be read.
#include "TestHome.h"

#include "browser/ClusterDialog.h"
#include "util/Localizer.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ClusterDialog, TakesOnlyAnAddressThatCanBeRead)
{
    struct Case {
        const char* servers;
        const char* database;
        const char* address;  // empty: refused
        QString problem;
    };
    const Case cases[] = {
        {" 10.0.0.1:9001 ,10.0.0.2:9001", " orders ", "dqlite://10.0.0.1:9001,10.0.0.2:9001/orders", {}},
        {"localhost:9001", "app", "dqlite://localhost:9001/app", {}},
        {"10.0.0.1", "orders", "", Localizer::text("ClusterServerInvalid").arg("10.0.0.1")},
        {"a:1, 10.0.0.1:99999", "orders", "", Localizer::text("ClusterServerInvalid").arg("10.0.0.1:99999")},
        {"10.0.0.1:9001", "", "", Localizer::text("ClusterNoDatabase")},
        {" , ", "orders", "", Localizer::text("ClusterNoServer")},
    };
    QWidget window;
    for (const Case& one : cases) {
        SCOPED_TRACE(one.servers);
        ClusterDialog dialog(&window);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("clusterDialog"));
        auto* servers = dialog.findChild<QLineEdit*>(QStringLiteral("clusterServersField"));
        auto* database = dialog.findChild<QLineEdit*>(QStringLiteral("clusterDatabaseField"));
        auto* problem = dialog.findChild<QLabel*>(QStringLiteral("clusterDialogProblem"));
        ASSERT_TRUE(servers && database && problem);
        dialog.open();
        servers->setText(QString::fromUtf8(one.servers));
        database->setText(QString::fromUtf8(one.database));
        dialog.accept();
        const bool taken = *one.address != '\0';
        EXPECT_EQ(dialog.result() == QDialog::Accepted, taken);
        EXPECT_EQ(dialog.isVisible(), !taken) << "a refused address keeps the dialog open";
        EXPECT_EQ(problem->isVisibleTo(&dialog), !taken);
        if (taken) {
            EXPECT_EQ(dialog.address(), QString::fromUtf8(one.address));
        } else {
            EXPECT_EQ(problem->text(), one.problem) << "the field that is wrong is named";
        }
        dialog.reject();
    }
}
