#include "SchemaFixture.h"
#include "TestHome.h"

#include "schema/SchemaTreeModel.h"

#include <QAbstractItemModelTester>
#include <QIcon>

#include <gtest/gtest.h>

namespace {

using NodeKind = SchemaTreeModel::NodeKind;

QStringList path(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* part : parts)
        list.append(QString::fromUtf8(part));
    return list;
}

}  // namespace

class SchemaTreeModelTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        file = makeSchemaFixture(pathInHome(QStringLiteral("schema.sqlite3")));
        model.setSnapshot(readSchemaOf(file));
    }

    QModelIndex at(std::initializer_list<const char*> parts) const { return model.indexOfPath(path(parts)); }
    QString detail(const QModelIndex& index) const
    {
        return index.siblingAtColumn(SchemaTreeModel::DetailColumn).data().toString();
    }

    QString file;
    SchemaTreeModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SchemaTreeModelTest, HoldsToTheModelContractThroughNewSchemasAndClearing)
{
    makeDatabase(file, QStringLiteral("CREATE TABLE later(a, b); DROP INDEX \"by name\";"));
    model.setSnapshot(readSchemaOf(file));
    EXPECT_TRUE(at({"table", "later"}).isValid());
    EXPECT_FALSE(at({"index", "by name"}).isValid());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.isLoaded());
    model.setSnapshot(SchemaSnapshot());
    EXPECT_EQ(model.rowCount(), 4);  // an empty file still shows its four lists, empty
    EXPECT_FALSE(model.hasChildren(model.index(0, 0)));
}

TEST_F(SchemaTreeModelTest, ShowsTheFourListsWithCountsAndATableOpensToColumnsIndexesAndTriggers)
{
    QStringList lists;
    for (int row = 0; row < model.rowCount(); ++row)
        lists.append(model.index(row, 0).data().toString());
    EXPECT_EQ(lists, QStringList({QStringLiteral("Tables (5)"), QStringLiteral("Views (1)"), QStringLiteral("Indexes (2)"),
                                  QStringLiteral("Triggers (1)")}));

    const QModelIndex artist = at({"table", "artist"});
    ASSERT_TRUE(artist.isValid());
    EXPECT_EQ(detail(artist), QStringLiteral("2 columns"));
    struct Child
    {
        const char* name;
        NodeKind kind;
    };
    const Child children[] = {{"id", NodeKind::Column}, {"name", NodeKind::Column}, {"by name", NodeKind::Index},
                              {"artist_gone", NodeKind::Trigger}};
    ASSERT_EQ(model.rowCount(artist), int(std::size(children)));
    for (int row = 0; row < model.rowCount(artist); ++row) {
        SCOPED_TRACE(children[row].name);
        const QModelIndex child = model.index(row, 0, artist);
        EXPECT_EQ(child.data().toString(), QString::fromUtf8(children[row].name));
        EXPECT_EQ(SchemaTreeModel::kindOf(child), children[row].kind);
        EXPECT_EQ(child.data(SchemaTreeModel::TableRole).toString(), QStringLiteral("artist"));
        EXPECT_FALSE(child.data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    const QModelIndex view = at({"view", "select"});
    EXPECT_EQ(model.rowCount(view), 2);
    EXPECT_EQ(SchemaTreeModel::kindOf(view), NodeKind::View);
}

TEST_F(SchemaTreeModelTest, AColumnReadsAsItsTypeWithMarksForKeysNotNullAndWhatItRefersTo)
{
    struct Case
    {
        QStringList path;
        const char* detail;
    };
    const Case cases[] = {
        {path({"table", "artist", "column", "id"}), "INTEGER · PK"},
        {path({"table", "artist", "column", "name"}), "TEXT · NOT NULL"},
        {path({"table", "album \"best\" of", "column", "album_id"}), "INTEGER · PK · NOT NULL"},
        {path({"table", "album \"best\" of", "column", "artist"}), "INTEGER · → artist"},
        {path({"table", "ünïcødé 表", "column", "owner"}), "INTEGER · → artist(id)"},
        {path({"table", "ünïcødé 表", "column", "doubled"}), "INTEGER · GENERATED"},
        {path({"table", "ünïcødé 表", "column", "plain"}), ""},
        {path({"table", "docs", "column", "rank"}), "HIDDEN"},
        {path({"index", "by name"}), "on artist (name)"},
        {path({"index", "lower title"}), "on album \"best\" of (expression, album_id)"},
        {path({"trigger", "artist_gone"}), "on artist"},
        {path({"table", "artist", "index", "by name"}), "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(QLatin1Char('/')).toStdString());
        const QModelIndex index = model.indexOfPath(c.path);
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(detail(index), QString::fromUtf8(c.detail));
    }
}

TEST_F(SchemaTreeModelTest, EveryNodeIsFoundAgainByItsNamesWhateverTheyHold)
{
    int nodes = 0;
    std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex node = model.index(row, 0, parent);
            const QStringList found = model.pathOf(node);
            EXPECT_EQ(model.indexOfPath(found), node) << qPrintable(found.join(QLatin1Char('/')));
            ++nodes;
            visit(node);
        }
    };
    visit({});
    EXPECT_GT(nodes, 30);
    EXPECT_FALSE(at({"table", "no such table"}).isValid());
    EXPECT_FALSE(at({"table", "artist", "column", "no such column"}).isValid());
}
