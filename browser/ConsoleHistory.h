#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FileSaver;
class QKeyEvent;
class QPlainTextEdit;

// The texts run in the SQL console, newest last, kept across restarts in a JSON array of
// strings in the application's data folder. Attached to a console, Ctrl+Up brings back
// older texts and Ctrl+Down newer ones; past the newest, the text that was being typed
// before the browsing began (the draft) comes back. A text longer than kLongestKept is kept
// as a one-line note of its size, digest and beginning, so the history stays small; the file
// is written on a thread of its own, and the last write is finished before the history goes.
class ConsoleHistory final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 500;
    static constexpr qsizetype kLongestKept = 64 * 1024;  // characters

    explicit ConsoleHistory(QObject* parent = nullptr);
    ~ConsoleHistory() override;

    // Lets Ctrl+Up and Ctrl+Down in the console browse this history.
    void attach(QPlainTextEdit* console);
    // Adds a text that was run, unless it is blank or repeats the newest entry, saves the
    // history, and starts browsing again from after the newest entry.
    void remember(const QString& text);
    QStringList entries() const;  // oldest first

    static QString storagePath();
    // What the history keeps of a text that was run: the text itself, or the note that
    // stands for one longer than kLongestKept.
    static QString keptForm(const QString& text);

signals:
    // The history's file was written (on the writer's thread); false when it could not be.
    void saved(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Direction { Older, Newer };

    static std::optional<Direction> browsingDirection(const QKeyEvent* event);
    void browse(QPlainTextEdit* console, Direction direction);
    static void replaceText(QPlainTextEdit* console, const QString& text);
    void load();
    void save() const;

    FileSaver* m_saver;  // child: writes on a thread of its own, so a Run never waits for the disk
    QStringList m_entries;
    // The entry shown while browsing; m_entries.size() stands for "after the newest".
    qsizetype m_position = 0;
    QString m_draft;
    QPointer<QPlainTextEdit> m_browsed;  // the console whose draft is kept
};
