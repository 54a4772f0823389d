/*
 * Gives each test a throwaway home folder and database state, and offers helpers that build on it.
 * The constructor saves HOME and the two XDG variables, removes the XDG ones, and points HOME and
 * Qt's user-scope settings into a QTemporaryDir; the destructor puts the saved variables back.
 * SetUp and TearDown close any database connection, so a test starts and ends without one.
 * MappingTest also opens mapping.sqlite3 inside the home and maps the "bundle" search prefix to
 * the fixture folder while the test runs. LogCapture routes Qt messages into one list through a
 * static pointer and a mutex.
 */
#include "TestHome.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

#include <sqlite3.h>

namespace {

// The variable's value, or nothing when it is not set; then takes it away.
std::optional<QByteArray> takeVariable(const char* name)
{
    // An optional is kept because qgetenv gives an empty array both for an unset variable and for
    // one set to empty, and only the flag tells the two apart.
    std::optional<QByteArray> value;
    if (qEnvironmentVariableIsSet(name))
        value = qgetenv(name);
    qunsetenv(name);
    return value;
}

void restoreVariable(const char* name, const std::optional<QByteArray>& value)
{
    // A variable that was unset before the fixture stays unset afterwards, rather than coming back
    // set to an empty value.
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

}  // namespace

TestHome::TestHome()
    : m_savedHome(qgetenv("HOME")),
      // Without these the documents folder is HOME/Documents and the data folder
      // HOME/.local/share: a folder of the user's own would be shared by every test.
      m_savedXdgConfig(takeVariable("XDG_CONFIG_HOME")),
      m_savedXdgData(takeVariable("XDG_DATA_HOME"))
{
    // This is done in the constructor rather than in SetUp. A derived fixture's members are built
    // after this body runs and before SetUp, so they already see the temporary home.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // Settings are written under the temporary home too.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_home.filePath(QStringLiteral(".config")));
}

TestHome::~TestHome()
{
    qputenv("HOME", m_savedHome);
    // The order is the reverse of the constructor: HOME first, then each XDG variable back as it
    // was found, set or unset.
    restoreVariable("XDG_CONFIG_HOME", m_savedXdgConfig);
    restoreVariable("XDG_DATA_HOME", m_savedXdgData);
}

void TestHome::SetUp()
{
    // If the temporary folder could not be made, the test stops here before anything writes into
    // the real home.
    ASSERT_TRUE(m_home.isValid());
    // A connection left open by an earlier test would otherwise be seen by this one.
    DB::closeDB();
}

void TestHome::TearDown()
{
    DB::closeDB();
}

void MappingTest::SetUp()
{
    TestHome::SetUp();
    // Paths starting with "bundle:" now resolve in the fixture folder, which is searched first.
    QDir::setSearchPaths(QStringLiteral("bundle"), {QStringLiteral(HERONDESK_FIXTURE_DIR)});
    ASSERT_EQ(DB::openDB(pathInHome(QStringLiteral("mapping.sqlite3"))), SQLITE_OK);
}

void MappingTest::TearDown()
{
    // This is cleared before the base TearDown, in the reverse order of SetUp.
    QDir::setSearchPaths(QStringLiteral("bundle"), {});
    TestHome::TearDown();
}

void MappingTest::run(const QString& sql)
{
    // The failing SQL is added to the assertion message.
    ASSERT_EQ(DB::exec(sql), SQLITE_OK) << qPrintable(sql);
}

QString MappingTest::scalar(const QString& sql)
{
    const SqliteStatement statement = prepareStatement(DB::getDatabase(), sql);
    // A failed prepare and an empty result both give a marker string, so a comparison shows a
    // readable mismatch.
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return QStringLiteral("<no row>");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    // sqlite3_column_text gives a null pointer for an SQL NULL, which becomes "<null>".
    return text ? QString::fromUtf8(text) : QStringLiteral("<null>");
}

LogCapture* LogCapture::s_active = nullptr;
QMutex LogCapture::s_mutex;

LogCapture::LogCapture()
{
    const QMutexLocker locker(&s_mutex);
    s_active = this;
    // The previous handler is kept so the destructor can put it back.
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    // Once s_active is cleared under the mutex, messages that still reach the handler are dropped.
    qInstallMessageHandler(m_previous);
    const QMutexLocker locker(&s_mutex);
    s_active = nullptr;
}

QStringList LogCapture::lines() const
{
    const QMutexLocker locker(&s_mutex);
    return m_lines;
}

void LogCapture::clear()
{
    const QMutexLocker locker(&s_mutex);
    m_lines.clear();
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // The SQL worker writes its lines from a thread of its own.
    const QMutexLocker locker(&s_mutex);
    if (s_active)
        s_active->m_lines.append(message);
}

QString sharedTestDataFolder()
{
    return QStringLiteral(HERONDESK_TESTDATA_DIR);
}

bool hasSharedTestData()
{
    return QFileInfo(sharedTestDataFolder()).isDir();
}

QString copyTestData(const QString& fileName, const QString& folder)
{
    const QString source = QDir(sharedTestDataFolder()).filePath(fileName);
    const QString target = QDir(folder).filePath(fileName);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return {};
    // The copy is given owner read and write, whatever the source's mode was, so tests can change
    // it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString makeDatabase(const QString& path, const QString& sql)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* opened = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &opened);
    // The handle is held by its own DB::Connection, apart from the connection that DB keeps.
    const DB::Connection connection(opened);
    sqlite3_exec(connection.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    return path;
}
