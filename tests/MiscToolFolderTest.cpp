/*
 * Checks MiscTool's folder helpers and its file bookmarks, plus the SecurityScope access counter.
 * A bookmark from bookmarkForURL is expected to be kHeader followed by the file's canonical path
 * in UTF-8, and urlForBookmark turns it back into a file URL. Each failure to resolve a bookmark
 * is expected to log exactly one line prefixed with class and method, while failing to make one
 * logs nothing. The tests run inside TestHome, and the folder helpers are expected to work under
 * its home path.
 */
#include "util/MiscTool.h"

#include "util/SecurityScope.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The prefix every valid bookmark is expected to begin with. Cases below alter it to show that it
// is checked.
const QByteArray kHeader = QByteArrayLiteral("HDBM\x01");

class MiscToolFolder : public TestHome
{
protected:
    // Writes four bytes, so the file exists and is not empty. An open failure is reported, but the
    // path is still returned.
    QString makeFile(const QString& name) const
    {
        const QString path = pathInHome(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
        return path;
    }

    // Resolves symbolic links and .. parts. Qt returns an empty string when the path does not
    // exist.
    static QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }
};

}  // namespace

TEST_F(MiscToolFolder, DocumentFolderIsCreatedUnderHome)
{
    const QString expected = QDir::cleanPath(homePath() + "/Documents");
    // The folder must not exist beforehand, so the call is seen to create it.
    ASSERT_FALSE(QFileInfo::exists(expected));

    const QString folder = MiscTool::getAppDocumentFolder();

    EXPECT_EQ(folder, expected);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(folder.endsWith('/'));
    EXPECT_EQ(MiscTool::getAppDocumentFolder(), expected);  // an existing folder is fine too
}

TEST_F(MiscToolFolder, BookmarkRoundTripOfNonAsciiName)
{
    const QString path = makeFile("Ünïcødé 数据 'x'.sqlite");
    ASSERT_TRUE(QDir(homePath()).mkdir("sub"));
    // Reaching the file through sub/.. shows that the bookmark stores the resolved path, not the
    // path it was given.
    const QUrl indirect = QUrl::fromLocalFile(pathInHome("sub/../Ünïcødé 数据 'x'.sqlite"));

    const QByteArray bookmark = MiscTool::bookmarkForURL(indirect);

    EXPECT_EQ(bookmark, kHeader + canonical(path).toUtf8());
    LogCapture log;
    EXPECT_EQ(MiscTool::urlForBookmark(bookmark), QUrl::fromLocalFile(canonical(path)));
    // A successful resolve logs nothing.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(MiscToolFolder, BookmarkOfRemovedFileResolvesToNothing)
{
    const QString path = makeFile("gone.sqlite");
    const QByteArray bookmark = MiscTool::bookmarkForURL(QUrl::fromLocalFile(path));
    ASSERT_FALSE(bookmark.isNull());
    ASSERT_TRUE(QFile::remove(path));

    LogCapture log;
    EXPECT_TRUE(MiscTool::urlForBookmark(bookmark).isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("[MiscTool]->(urlForBookmark):"));
    // The file itself is gone and can no longer be canonicalised, so the expected text is built
    // from the canonical home folder instead.
    EXPECT_TRUE(log.lines().first().contains(canonical(homePath()) + "/gone.sqlite"));
}

TEST_F(MiscToolFolder, UnusableBookmarksResolveToNothingWithOneLogLine)
{
    const QString folder = pathInHome("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = makeFile("file.sqlite");
    struct Case
    {
        const char* name;
        QByteArray bookmark;
    };
    // Each bookmark is malformed in one way or names something that is not a regular file. Each
    // must resolve to an empty URL with exactly one log line.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArrayLiteral("\x00\xFFnot a bookmark at all")},
        {"magic only", QByteArrayLiteral("HDBM")},
        {"wrong magic", "XDBM\x01" + file.toUtf8()},
        {"wrong version", "HDBM\x02" + file.toUtf8()},
        {"no path", kHeader},
        {"relative path", kHeader + "file.sqlite"},
        {"path not UTF-8", kHeader + "/tmp/\xFF\xFE.sqlite"},
        {"directory", kHeader + folder.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_TRUE(MiscTool::urlForBookmark(c.bookmark).isEmpty());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith("[MiscTool]->(urlForBookmark):"));
    }
}

TEST_F(MiscToolFolder, NoBookmarkForWhatIsNotAnExistingLocalFile)
{
    const struct
    {
        const char* name;
        QUrl url;
    } cases[] = {
        {"empty URL", QUrl()},
        {"remote URL", QUrl("https://example.com/file.sqlite")},
        {"missing file", QUrl::fromLocalFile(pathInHome("missing.sqlite"))},
        {"directory", QUrl::fromLocalFile(homePath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The result is a null array, not merely an empty one, and nothing is logged.
        EXPECT_TRUE(MiscTool::bookmarkForURL(c.url).isNull());
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST_F(MiscToolFolder, BookmarkingLeavesNoAccessOpen)
{
    const QUrl file = QUrl::fromLocalFile(makeFile("file.sqlite"));
    const QUrl missing = QUrl::fromLocalFile(pathInHome("missing.sqlite"));
    // Repeats calls over a success and both failure kinds. Any begin left without its end would
    // leave openCount above zero.
    for (int i = 0; i < 50; ++i) {
        MiscTool::bookmarkForURL(file);
        MiscTool::bookmarkForURL(missing);
        MiscTool::bookmarkForURL(QUrl());
    }
    EXPECT_EQ(SecurityScope::openCount(), 0);
}

TEST(SecurityScope, CountsOpenAccessAndNeverGoesBelowZero)
{
    const QUrl url = QUrl::fromLocalFile("/some/file.sqlite");
    // Relies on no earlier test in the process having left access open.
    ASSERT_EQ(SecurityScope::openCount(), 0);
    EXPECT_TRUE(SecurityScope::begin(url));
    EXPECT_TRUE(SecurityScope::begin(url));
    EXPECT_EQ(SecurityScope::openCount(), 2);
    {
        // Holds one more access for its lifetime and gives it back when it leaves scope.
        const SecurityScopeAccess access(url);
        EXPECT_EQ(SecurityScope::openCount(), 3);
    }
    SecurityScope::end(url);
    SecurityScope::end(url);
    EXPECT_EQ(SecurityScope::openCount(), 0);

    LogCapture log;
    // Ending with nothing open keeps the count at zero and logs one line.
    SecurityScope::end(url);
    EXPECT_EQ(SecurityScope::openCount(), 0);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(MiscToolHome, DownloadFolderIsInUserHome)
{
    const QString home = MiscTool::getUserHome();
    const QString downloads = MiscTool::getDownloadFolder();
    EXPECT_FALSE(home.isEmpty());
    // A home of / gives /Downloads rather than a doubled slash.
    EXPECT_EQ(downloads, home == "/" ? QString("/Downloads") : home + "/Downloads");
    EXPECT_FALSE(downloads.endsWith('/'));
    EXPECT_TRUE(home == "/" || !home.endsWith('/'));
}
