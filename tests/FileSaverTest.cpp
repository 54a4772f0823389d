#include "TestHome.h"

#include "util/FileSaver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class FileSaverTest : public TestHome
{
};

TEST_F(FileSaverTest, WritesTheNewestBytesOfEachFileInTheOrderTheyCame)
{
    FileSaver saver(QStringLiteral("test saver"));
    QSignalSpy written(&saver, &FileSaver::written);
    const QString first = pathInHome(QStringLiteral("deep/er/first.txt"));
    const QString second = pathInHome(QStringLiteral("second.txt"));
    for (int version = 1; version <= 200; ++version)
        saver.save(first, QByteArray::number(version));
    saver.save(second, QByteArray("two\0bytes", 9));
    saver.waitUntilWritten();
    EXPECT_EQ(contentOf(first), "200");
    EXPECT_EQ(contentOf(second), QByteArray("two\0bytes", 9));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !written.isEmpty() && written.last().at(0).toString() == second; }, 5000));
    EXPECT_LT(written.size(), 200) << "bytes replaced while pending are not written";

    saver.remove(second);
    saver.waitUntilWritten();
    EXPECT_FALSE(QFile::exists(second));
}

TEST_F(FileSaverTest, AFailedWriteSaysWhyAndLeavesTheFileAsItWas)
{
    const QString blocker = pathInHome(QStringLiteral("a file"));
    FileSaver saver(QStringLiteral("test saver"));
    saver.save(blocker, "kept");
    saver.waitUntilWritten();

    QSignalSpy written(&saver, &FileSaver::written);
    saver.save(blocker + QStringLiteral("/under/it.txt"), "lost");  // its folder cannot be made
    saver.waitUntilWritten();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !written.isEmpty(); }, 5000));
    EXPECT_FALSE(written.first().at(1).toBool());
    EXPECT_FALSE(written.first().at(2).toString().isEmpty());
    EXPECT_EQ(contentOf(blocker), "kept");
}

TEST_F(FileSaverTest, WhatIsPendingIsWrittenBeforeTheSaverGoes)
{
    const QString path = pathInHome(QStringLiteral("last.txt"));
    {
        FileSaver saver(QStringLiteral("test saver"));
        saver.save(path, QByteArray(4 << 20, 'x'));
    }
    EXPECT_EQ(contentOf(path).size(), 4 << 20);
}

}  // namespace
