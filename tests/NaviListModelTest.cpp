#include "browser/NaviListModel.h"

#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "browser/HoverTableAppDelegate.h"
#include "util/MiscTool.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class NaviListModelTest : public TestHome
{
protected:
    // An entry for a file in the temporary home; the file is made unless told otherwise.
    NaviItem entry(const QString& name, bool makeFile = true) const
    {
        const QString path = pathInHome(name);
        if (makeFile)
            makeDatabase(path, QStringLiteral("CREATE TABLE t(a)"));
        const QByteArray bookmark = makeFile ? MiscTool::bookmarkForURL(QUrl::fromLocalFile(path))
                                             : QByteArray("HDBM\x01") + path.toUtf8();
        return HoverTableAppDelegate::getNaviItem(name, QStringLiteral("connected"), bookmark);
    }

    static QStringList names(const NaviListModel& model)
    {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.index(row, 0).data().toString());
        return shown;
    }

    NaviListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Every change goes through the model tester, which checks the signals and the answers of
// the model after each; the bold row follows removals above it.
TEST_F(NaviListModelTest, KeepsTheModelContractThroughEveryChange)
{
    for (const char* name : {"a.db", "b.db", "c.db", "d.db"})
        model.append(entry(QString::fromLatin1(name)));
    model.append(entry(QStringLiteral("gone.db"), false));
    ASSERT_EQ(names(model), QStringList({"a.db", "b.db", "c.db", "d.db", "gone.db"}));
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setBoldRow(2);
    EXPECT_TRUE(model.index(2, 0).data(Qt::FontRole).value<QFont>().bold());
    model.remove(0);  // above the bold row: it moves up with its entry
    EXPECT_EQ(names(model), QStringList({"b.db", "c.db", "d.db", "gone.db"}));
    EXPECT_TRUE(model.index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    model.remove(1);  // the bold row itself
    EXPECT_FALSE(model.index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    model.remove(-1);
    model.remove(model.rowCount());
    EXPECT_EQ(model.rowCount(), 3);

    EXPECT_EQ(model.stateOf(2), DatabaseFile::State::Missing);
    EXPECT_NE(model.index(2, 0).data(Qt::ToolTipRole).toString(), model.index(0, 0).data(Qt::ToolTipRole).toString());
    const int changes = int(changed.size());
    model.recheck(2);
    model.recheck(7);  // no such row: nothing changes
    EXPECT_EQ(changed.size(), changes + 1);
    EXPECT_EQ(model.rowOfPath(pathInHome(QStringLiteral("d.db"))), 1);
    EXPECT_TRUE(model.containsName(QStringLiteral("gone.db")));
    EXPECT_FALSE(model.containsName(QStringLiteral("a.db")));
}

// Start-up with many remembered entries: every entry shares one icon (one image in memory),
// and only the entries shown have their files looked at.
TEST_F(NaviListModelTest, StartsWithManyEntriesSharingOneIconAndLookingOnlyAtThoseShown)
{
    constexpr int kEntries = 2000;
    QVariantList records;
    for (int n = 0; n < kEntries; ++n) {
        const QString name = QStringLiteral("file-%1.sqlite3").arg(n);
        records.append(QVariantMap{{QStringLiteral("name"), name},
                                   {QStringLiteral("path"), QByteArray("HDBM\x01") + pathInHome(name).toUtf8()}});
    }
    QSettings().setValue(QStringLiteral("OPENED_FILES"), records);

    ScriptedPrompter prompter;
    HoverTableAppDelegate navigation(prompter);
    const QList<NaviItem>& items = navigation.model()->items();
    ASSERT_EQ(items.size(), kEntries + 1);
    for (const NaviItem& item : items)
        ASSERT_EQ(item.icon.cacheKey(), items.constFirst().icon.cacheKey());

    QTableView view;
    view.resize(240, 400);
    navigation.setTableView(&view);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto looked = std::count_if(items.cbegin(), items.cend(), [](const NaviItem& item) { return item.state.has_value(); });
    EXPECT_GT(looked, 0);
    EXPECT_LT(looked, 100);
}

}  // namespace
