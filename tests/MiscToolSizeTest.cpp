/*
 * Checks MiscTool's size helpers: byte counts turned into text, the total size of a folder tree, a
 * single file's size, and the root disk's total and available space.
 */
#include "util/MiscTool.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class MiscToolSize : public TestHome
{
protected:
    // Fills the file with size copies of x, so its length is known exactly.
    QString makeFile(const QString& name, qsizetype size) const
    {
        const QString path = pathInHome(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }

    static quint64 sizeOf(const QString& path) { return static_cast<quint64>(QFileInfo(path).size()); }
};

}  // namespace

TEST(MiscToolConvertBytes, PicksUnitAndPrecision)
{
    struct Case
    {
        quint64 bytes;
        QString expected;
    };
    // Zero prints as --, and counts below 1024 print in Bytes. KB and MB take one decimal and GB
    // takes two; there is no larger unit, so 5 TB reads 5120.00 GB. 1048575 bytes is 1023.999 KB,
    // which rounds to 1024.0 KB instead of moving to MB.
    const Case cases[] = {
        {0, "--"},
        {1, "1 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {1073741823, "1.00 GB"},  // rounds up to 2^30 as a float
        {1610612736, "1.50 GB"},
        {5ULL * 1024 * 1024 * 1024 * 1024, "5120.00 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(MiscTool::convertBytes(c.bytes), c.expected);
    }
}

TEST_F(MiscToolSize, SizeOfWhatIsNotAFolderIsZero)
{
    const QString file = makeFile("file.bin", 10);
    EXPECT_EQ(MiscTool::getSize(pathInHome("missing")), 0u);
    // A regular file is not a folder, so it gives 0 as well.
    EXPECT_EQ(MiscTool::getSize(file), 0u);
    EXPECT_EQ(MiscTool::getSize(QString()), 0u);
}

TEST_F(MiscToolSize, SizeOfEmptyFolderIsZero)
{
    ASSERT_TRUE(QDir(homePath()).mkdir("empty"));
    EXPECT_EQ(MiscTool::getSize(pathInHome("empty")), 0u);
}

TEST_F(MiscToolSize, SizeOfFolderSumsEverythingBelowIt)
{
    ASSERT_TRUE(QDir(homePath()).mkpath("top/sub"));
    const QString files[] = {
        makeFile("top/a.bin", 1000),
        makeFile("top/b.bin", 2345),
        makeFile("top/.hidden", 7),
        makeFile("top/sub/c.bin", 300),
    };
    // The sum includes the subfolder's own reported size along with every file, the hidden one
    // too.
    quint64 expected = sizeOf(pathInHome("top/sub"));
    for (const QString& file : files)
        expected += sizeOf(file);

    EXPECT_EQ(MiscTool::getSize(pathInHome("top")), expected);
    // A lower bound taken from the bytes written, independent of how directory entries are sized.
    EXPECT_GE(expected, 1000u + 2345 + 7 + 300);
}

TEST_F(MiscToolSize, LocalFileSize)
{
    EXPECT_EQ(MiscTool::getLocalFileSize(pathInHome("missing")), 0u);
    EXPECT_EQ(MiscTool::getLocalFileSize(makeFile("file.bin", 1234)), 1234u);
}

TEST(MiscToolDisk, SizesOfRootArePresent)
{
    const std::optional<quint64> total = MiscTool::getDiskTotalSize();
    const std::optional<quint64> available = MiscTool::getDiskAvailableSize();
    ASSERT_TRUE(total.has_value());
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*total, 0u);
    // Available space must not exceed the total.
    EXPECT_GE(*total, *available);
}
