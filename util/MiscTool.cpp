#include "util/MiscTool.h"

#include "util/SecurityScope.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTime>

#include <pwd.h>
#include <unistd.h>

namespace {

// Characters with a meaning of their own in a URL; encode2UTF8 leaves them as they are.
const QByteArray kUrlReserved = QByteArrayLiteral(":/?#[]@!$&'()*+,;=");

const QByteArray kBookmarkMagic = QByteArrayLiteral("HDBM");
constexpr char kBookmarkVersion = 0x01;

QString withSeparator(const QString& fragment, bool toEnd)
{
    return toEnd ? fragment : fragment + u',';
}

int hexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// Replaces every "%XX" by the byte it stands for; nullopt when a "%" begins no such escape.
std::optional<QByteArray> unescapedBytes(const QByteArray& escaped)
{
    QByteArray bytes;
    bytes.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            bytes.append(escaped[i]);
            continue;
        }
        if (i + 2 >= escaped.size())
            return std::nullopt;
        const int high = hexDigitValue(escaped[i + 1]);
        const int low = hexDigitValue(escaped[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

// Either the path a bookmark names or why it names no usable file.
struct BookmarkTarget
{
    QString path;
    QString problem;
};

// The path a bookmark holds, whether or not a file is there.
BookmarkTarget bookmarkPath(const QByteArray& bookmark)
{
    if (bookmark.isEmpty())
        return {{}, QStringLiteral("empty bookmark")};
    if (!bookmark.startsWith(kBookmarkMagic) || bookmark.size() <= kBookmarkMagic.size())
        return {{}, QStringLiteral("not a bookmark (unknown format)")};
    const char version = bookmark.at(kBookmarkMagic.size());
    if (version != kBookmarkVersion)
        return {{}, QStringLiteral("unsupported bookmark version %1").arg(static_cast<unsigned char>(version))};
    const std::optional<QString> path = MiscTool::strictUtf8(bookmark.mid(kBookmarkMagic.size() + 1));
    if (!path)
        return {{}, QStringLiteral("bookmark path is not valid UTF-8")};
    if (path->isEmpty() || QDir::isRelativePath(*path))
        return {{}, QStringLiteral("bookmark path is not absolute: \"%1\"").arg(*path)};
    return {*path, {}};
}

BookmarkTarget bookmarkTarget(const QByteArray& bookmark)
{
    const BookmarkTarget named = bookmarkPath(bookmark);
    if (!named.problem.isEmpty())
        return named;
    const QFileInfo info(named.path);
    if (!info.exists())
        return {{}, QStringLiteral("bookmarked file no longer exists: %1").arg(named.path)};
    if (!info.isFile())
        return {{}, QStringLiteral("bookmarked path is not a regular file: %1").arg(named.path)};
    return named;
}

QDate currentDate()
{
    return QDateTime::currentDateTime().date();
}

QTime currentTime()
{
    return QDateTime::currentDateTime().time();
}

std::optional<QStorageInfo> rootStorage()
{
    const QStorageInfo storage(QStringLiteral("/"));
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return storage;
}

std::optional<quint64> nonNegative(qint64 bytes)
{
    if (bytes < 0)
        return std::nullopt;
    return static_cast<quint64>(bytes);
}

}  // namespace

// ---- Logging and string conversion ----

void MiscTool::printMsg(const QObject* object, const QString& method, const QString& message)
{
    printMsg(object ? object->metaObject()->className() : nullptr, method, message);
}

void MiscTool::printMsg(const char* className, const QString& method, const QString& message)
{
    const QString name = className ? QString::fromUtf8(className) : QStringLiteral("(null)");
    qWarning().noquote() << QStringLiteral("[%1]->(%2):%3").arg(name, method, message);
}

QString MiscTool::getNSString(const char* bytes)
{
    return bytes ? QString::fromUtf8(bytes) : QStringLiteral("");
}

std::optional<QString> MiscTool::strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString MiscTool::UInteger2SQLString(quint64 value, bool toEnd)
{
    return withSeparator(QString::number(value), toEnd);
}

QString MiscTool::NSString2SQLString(const QString& text, bool toEnd)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return withSeparator(u'\'' + quoted + u'\'', toEnd);
}

QString MiscTool::encode2UTF8(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, kUrlReserved));
}

std::optional<QString> MiscTool::decodeFromUTF8(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    const std::optional<QByteArray> bytes = unescapedBytes(text.toUtf8());
    if (!bytes)
        return std::nullopt;
    return strictUtf8(*bytes);
}

// ---- Folders and bookmarks ----

QString MiscTool::getAppDocumentFolder()
{
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!QDir().mkpath(folder))
        printMsg("MiscTool", QStringLiteral("getAppDocumentFolder"),
                 QStringLiteral("cannot create the documents folder %1").arg(folder));
    return folder;
}

QByteArray MiscTool::bookmarkForURL(const QUrl& url)
{
    const SecurityScopeAccess access(url);
    if (!url.isLocalFile())
        return {};
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return {};
    const QString path = info.canonicalFilePath();
    if (path.isEmpty())
        return {};
    return kBookmarkMagic + kBookmarkVersion + path.toUtf8();
}

QString MiscTool::bookmarkedPath(const QByteArray& bookmark)
{
    return bookmarkPath(bookmark).path;
}

QUrl MiscTool::urlForBookmark(const QByteArray& bookmark)
{
    const BookmarkTarget target = bookmarkTarget(bookmark);
    if (!target.problem.isEmpty()) {
        printMsg("MiscTool", QStringLiteral("urlForBookmark"), target.problem);
        return {};
    }
    return QUrl::fromLocalFile(target.path);
}

QString MiscTool::getUserHome()
{
    const passwd* entry = getpwuid(getuid());
    const QString home = entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
    return QDir::cleanPath(home.isEmpty() ? QDir::homePath() : home);
}

QString MiscTool::getDownloadFolder()
{
    return QDir::cleanPath(getUserHome() + QStringLiteral("/Downloads"));
}

// ---- Dates and times ----

quint64 MiscTool::getYear()
{
    return static_cast<quint64>(currentDate().year());
}

quint64 MiscTool::getMonth()
{
    return static_cast<quint64>(currentDate().month());
}

quint64 MiscTool::getDay()
{
    return static_cast<quint64>(currentDate().day());
}

quint64 MiscTool::getDate()
{
    return weekdayNumber(currentDate());
}

quint64 MiscTool::getHour()
{
    return static_cast<quint64>(currentTime().hour());
}

quint64 MiscTool::getMinute()
{
    return static_cast<quint64>(currentTime().minute());
}

quint64 MiscTool::getSecond()
{
    return static_cast<quint64>(currentTime().second());
}

QString MiscTool::getToday()
{
    return dateText(currentDate());
}

QString MiscTool::getTime()
{
    return timeText(currentTime());
}

QString MiscTool::getNow()
{
    const QString today = getToday();
    return today + u' ' + getTime();
}

QString MiscTool::getDefaultStartDate()
{
    return QStringLiteral("1970-01-01");
}

QString MiscTool::getDefaultStartTime()
{
    return getDefaultStartDate() + QStringLiteral(" 00:00:00");
}

QString MiscTool::dateText(const QDate& date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString MiscTool::timeText(const QTime& time)
{
    return QStringLiteral("%1:%2:%3").arg(time.hour()).arg(time.minute()).arg(time.second());
}

quint64 MiscTool::weekdayNumber(const QDate& date)
{
    if (!date.isValid())
        return 0;
    // Qt counts Monday = 1 ... Sunday = 7; shift so that Sunday = 1 ... Saturday = 7.
    return static_cast<quint64>(date.dayOfWeek() % 7 + 1);
}

// ---- Sizes and disk space ----

std::optional<quint64> MiscTool::getDiskTotalSize()
{
    const std::optional<QStorageInfo> storage = rootStorage();
    return storage ? nonNegative(storage->bytesTotal()) : std::nullopt;
}

std::optional<quint64> MiscTool::getDiskAvailableSize()
{
    const std::optional<QStorageInfo> storage = rootStorage();
    return storage ? nonNegative(storage->bytesAvailable()) : std::nullopt;
}

quint64 MiscTool::getLocalFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? static_cast<quint64>(info.size()) : 0;
}

quint64 MiscTool::getSize(const QString& folderPath)
{
    if (!QFileInfo(folderPath).isDir())
        return 0;
    quint64 total = 0;
    QDirIterator items(folderPath, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        items.next();
        total += static_cast<quint64>(items.fileInfo().size());
    }
    return total;
}

QString MiscTool::convertBytes(quint64 bytes)
{
    // Single precision on purpose: 1073741823 bytes rounds up to 1 GB as a float.
    constexpr float K = 1024.0f;
    constexpr float K2 = K * K;
    constexpr float K3 = K2 * K;
    const float x = static_cast<float>(bytes);
    if (x >= K3)
        return QString::asprintf("%.2f", static_cast<double>(x / K3)) + QStringLiteral(" GB");
    if (x >= K2)
        return QString::asprintf("%.1f", static_cast<double>(x / K2)) + QStringLiteral(" MB");
    if (x >= K)
        return QString::asprintf("%.1f", static_cast<double>(x / K)) + QStringLiteral(" KB");
    if (bytes == 0)
        return QStringLiteral("--");
    return QString::number(bytes) + QStringLiteral(" Bytes");
}

namespace {

MiscTool::FeedbackHooks feedbackHooks;

}  // namespace

void MiscTool::setFeedbackHooks(const FeedbackHooks& hooks)
{
    feedbackHooks = hooks;
}

void MiscTool::shakeWindow(QWidget* window)
{
    if (window && feedbackHooks.shake)
        feedbackHooks.shake(window);
    playSystemSound();
    flashScreen();
}

void MiscTool::playSystemSound()
{
    if (feedbackHooks.sound)
        feedbackHooks.sound();
}

void MiscTool::flashScreen()
{
    if (feedbackHooks.flash)
        feedbackHooks.flash();
}
