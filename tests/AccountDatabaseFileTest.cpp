#include "TestHome.h"
#include "db/DB.h"
#include "mapping/BLAccount.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The permission bits of a file, as ls shows them in octal; -1 when it cannot be read.
int modeOf(const QString& path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// Sets the process's file creation mask for as long as it lives.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(umask(mask))
    {
    }
    ~ScopedUmask() { umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

}  // namespace

// The account database holds passwords: the file is its owner's alone.
class AccountDatabaseFileTest : public TestHome
{
};

TEST_F(AccountDatabaseFileTest, AFreshAccountDatabaseIsReadableAndWritableByItsOwnerAlone)
{
    // The usual mask lets anyone read a new file; the account database must not follow it.
    const ScopedUmask usualMask(022);
    ASSERT_FALSE(QFileInfo::exists(DB::dbFilePath()));

    ASSERT_EQ(DB::openDB(), SQLITE_OK);
    EXPECT_EQ(modeOf(DB::dbFilePath()), 0600);

    // Writing in WAL mode keeps a second file beside it, which gets the same rights.
    ASSERT_EQ(DB::exec(QStringLiteral("PRAGMA journal_mode=WAL")), SQLITE_OK);
    { BLAccount store; }
    EXPECT_EQ(modeOf(DB::dbFilePath() + QStringLiteral("-wal")), 0600);
    ASSERT_EQ(DB::closeDB(), SQLITE_OK);
    EXPECT_EQ(modeOf(DB::dbFilePath()), 0600);
    EXPECT_EQ(BLAccount::countMatchingAccounts(QStringLiteral("root"), QStringLiteral("wisp")), 1)
        << "the file made ahead of SQLite is a sound database";
}

TEST_F(AccountDatabaseFileTest, AnExistingAccountDatabaseKeepsItsRights)
{
    const ScopedUmask usualMask(022);
    {
        QFile existing(DB::dbFilePath());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(chmod(QFile::encodeName(DB::dbFilePath()).constData(), 0644), 0);

    ASSERT_EQ(DB::openDB(), SQLITE_OK);
    { BLAccount store; }
    ASSERT_EQ(DB::closeDB(), SQLITE_OK);
    EXPECT_EQ(modeOf(DB::dbFilePath()), 0644) << "the user's own choice is left alone";
}
