#include "TestHome.h"

#include "browser/ConsoleHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixture whose member reads and writes its file as it is made and as it goes, as the
// result controller's console history does.
class FixtureWithHistory : public TestHome
{
public:
    ConsoleHistory history;

private:
    void TestBody() override {}
};

}  // namespace

// The user's own data folder (named by XDG_DATA_HOME, or under the real HOME) holds a
// history; a fixture made while it is in force neither reads nor writes it, and leaves the
// environment as it found it.
TEST(TestHomeTest, AFixtureNeverSeesTheUsersFoldersFromItsMakingToItsEnd)
{
    QTemporaryDir userHome;
    ASSERT_TRUE(userHome.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedXdgData = qgetenv("XDG_DATA_HOME");
    const bool hadXdgData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        if (hadXdgData)
            qputenv("XDG_DATA_HOME", savedXdgData);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    const QByteArray userEntries = R"(["SELECT 'the user''s own'"])";
    const QByteArray dataFolder = QFile::encodeName(userHome.filePath(QStringLiteral("data")));
    for (const bool throughXdg : {true, false}) {
        SCOPED_TRACE(throughXdg ? "XDG_DATA_HOME" : "HOME");
        qputenv("HOME", QFile::encodeName(userHome.path()));
        if (throughXdg)
            qputenv("XDG_DATA_HOME", dataFolder);
        else
            qunsetenv("XDG_DATA_HOME");
        const QString userFile = ConsoleHistory::storagePath();
        ASSERT_TRUE(userFile.startsWith(userHome.path() + u'/'));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).absolutePath()));
        QFile file(userFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(userEntries), userEntries.size());
        file.close();

        {
            FixtureWithHistory fixture;
            EXPECT_TRUE(fixture.history.entries().isEmpty()) << qPrintable(fixture.history.entries().join(u'\n'));
            EXPECT_NE(ConsoleHistory::storagePath(), userFile);
            fixture.history.remember(QStringLiteral("SELECT 'the test''s'"));
        }

        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), userEntries);
        file.close();
        EXPECT_EQ(qgetenv("HOME"), QFile::encodeName(userHome.path()));
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_DATA_HOME"), throughXdg);
        EXPECT_EQ(ConsoleHistory::storagePath(), userFile);
    }
}
