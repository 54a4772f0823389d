#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <optional>

class QDate;
class QObject;
class QTime;
class QWidget;

// Stateless helpers shared by every subsystem: the log line, string and SQL
// fragment conversions, folders and bookmarks, dates and times, sizes.
class MiscTool final
{
public:
    MiscTool() = delete;

    // Logging and string conversion
    static void printMsg(const QObject* object, const QString& method, const QString& message);
    static void printMsg(const char* className, const QString& method, const QString& message);
    static QString getNSString(const char* bytes);
    // The bytes read as UTF-8, or nothing when they are not valid UTF-8. A leading byte order
    // mark is kept as a character, so that the text is exactly what the bytes hold.
    static std::optional<QString> strictUtf8(QByteArrayView bytes);
    static QString UInteger2SQLString(quint64 value, bool toEnd);
    static QString NSString2SQLString(const QString& text, bool toEnd);
    static QString encode2UTF8(const QString& text);
    static std::optional<QString> decodeFromUTF8(const QString& text);

    // Folders and bookmarks
    static QString getAppDocumentFolder();
    static QByteArray bookmarkForURL(const QUrl& url);      // null QByteArray: absent
    static QUrl urlForBookmark(const QByteArray& bookmark);  // empty QUrl: absent
    // The path a bookmark holds, whether or not a file is there now; empty for a bookmark
    // that holds none. Logs nothing.
    static QString bookmarkedPath(const QByteArray& bookmark);
    static QString getUserHome();
    static QString getDownloadFolder();

    // Dates and times, read from the local clock
    static quint64 getYear();
    static quint64 getMonth();
    static quint64 getDay();
    static quint64 getDate();  // weekday: 1 is Sunday, 7 is Saturday
    static quint64 getHour();
    static quint64 getMinute();
    static quint64 getSecond();
    static QString getToday();
    static QString getTime();
    static QString getNow();
    static QString getDefaultStartDate();
    static QString getDefaultStartTime();
    // The texts above for a given date or time: fields without leading zeros.
    static QString dateText(const QDate& date);
    static QString timeText(const QTime& time);
    // The weekday numbering of getDate() for a given date; 0 for an invalid date.
    static quint64 weekdayNumber(const QDate& date);

    // Sizes and disk space
    static std::optional<quint64> getDiskTotalSize();
    static std::optional<quint64> getDiskAvailableSize();
    static quint64 getLocalFileSize(const QString& path);
    static quint64 getSize(const QString& folderPath);
    static QString convertBytes(quint64 bytes);

    // Window feedback: tells the user without words that an attempt was refused
    // Shakes the window sideways a few times and, without waiting for that, beeps and flashes.
    // A null window moves nothing but still beeps and flashes.
    static void shakeWindow(QWidget* window);
    static void playSystemSound();
    // A short white flash over the active window, if there is one.
    static void flashScreen();

    // What draws and sounds the window feedback: the layer that knows widgets installs it
    // when the program starts (app/WindowFeedback), so that this layer needs none. Until
    // then, and for a hook left empty, the feedback does nothing.
    struct FeedbackHooks
    {
        void (*shake)(QWidget* window) = nullptr;
        void (*sound)() = nullptr;
        void (*flash)() = nullptr;
    };
    static void setFeedbackHooks(const FeedbackHooks& hooks);
};
