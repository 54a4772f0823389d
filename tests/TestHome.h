#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtMessageHandler>

#include <optional>

#include <gtest/gtest.h>

// Base fixture: every test runs with a fresh temporary HOME (so the documents and data
// folders and the settings are its own) and with no database connection open. The home is
// in force from construction to destruction: the members of a derived fixture are made
// before SetUp and go after TearDown, and some of them (a console history) read and write
// their files as they are made and as they go.
class TestHome : public ::testing::Test
{
protected:
    TestHome();
    ~TestHome() override;
    void SetUp() override;
    void TearDown() override;

    QString homePath() const { return m_home.path(); }
    // A path inside the temporary home (nothing is created).
    QString pathInHome(const QString& name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
    QByteArray m_savedHome;
    std::optional<QByteArray> m_savedXdgConfig;
    std::optional<QByteArray> m_savedXdgData;
};

// A connected database in the temporary home, with the fixture folder of
// table definitions searched before the compiled-in resources.
class MappingTest : public TestHome
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void run(const QString& sql);
    // The first column of the first row of a query, as text.
    static QString scalar(const QString& sql);
};

// Collects every Qt message written while it is alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static LogCapture* s_active;
    static QMutex s_mutex;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// The folder of real databases that some tests read, set by HERONDESK_TESTDATA_DIR when
// configuring; a clone may be used without it.
// Makes a database file (and its folder) with the given statements, through a connection
// of its own; returns the path.
QString makeDatabase(const QString& path, const QString& sql);

QString sharedTestDataFolder();
bool hasSharedTestData();

// Ends the running test as skipped when the shared test data folder is absent. A file
// missing from a folder that is there still fails the test that copies it.
#define SKIP_WITHOUT_SHARED_TEST_DATA()                                                     \
    if (hasSharedTestData()) {                                                              \
    } else                                                                                  \
        GTEST_SKIP() << "no shared test data at " << sharedTestDataFolder().toStdString() \
                     << "; configure with -DHERONDESK_TESTDATA_DIR=<folder> to run this test"

// Copies a file of the shared test data into the given folder; returns the copy's path.
QString copyTestData(const QString& fileName, const QString& folder);
