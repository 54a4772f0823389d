#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QKeyEvent;
class QPlainTextEdit;

// The texts run in the SQL console, newest last, kept across restarts in a JSON array of
// strings in the application's data folder. Attached to a console, Ctrl+Up brings back
// older texts and Ctrl+Down newer ones; past the newest, the text that was being typed
// before the browsing began (the draft) comes back.
class ConsoleHistory final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 500;

    explicit ConsoleHistory(QObject* parent = nullptr);

    // Lets Ctrl+Up and Ctrl+Down in the console browse this history.
    void attach(QPlainTextEdit* console);
    // Adds a text that was run, unless it is blank or repeats the newest entry, saves the
    // history, and starts browsing again from after the newest entry.
    void remember(const QString& text);
    QStringList entries() const;  // oldest first

    static QString storagePath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Direction { Older, Newer };

    static std::optional<Direction> browsingDirection(const QKeyEvent* event);
    void browse(QPlainTextEdit* console, Direction direction);
    static void replaceText(QPlainTextEdit* console, const QString& text);
    void load();
    void save() const;

    QStringList m_entries;
    // The entry shown while browsing; m_entries.size() stands for "after the newest".
    qsizetype m_position = 0;
    QString m_draft;
};
