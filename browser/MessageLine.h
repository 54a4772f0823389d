#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QLabel;

// The line under the console that every job of the browser speaks through: how a run, a
// read, an export or an edit went, in red when it failed, and the time of what runs while
// it runs. It works without a label too (the texts are then only kept).
class MessageLine final : public QObject
{
    Q_OBJECT

public:
    explicit MessageLine(QObject* parent = nullptr);
    ~MessageLine() override;

    QLabel* label() const;
    void setLabel(QLabel* label);

    void show(const QString& text, bool isError = false);
    // Shows something said on the way (a cluster's new leader), which stays beside the next
    // thing shown (the result that follows it at once) and then goes. Empty: no note.
    void note(const QString& text);
    QString text() const;
    bool isError() const;
    // Empties the line: what it said no longer applies.
    void clear();
    // Empties the line if it still shows `text`, which is no longer true; a message shown
    // since stays.
    void withdraw(const QString& text);

    // Starts counting the time of what runs from now; the line shows it ("Running… 1.2 s",
    // or the text of `key`) until something else is shown or the clock stops.
    void startClock(const char* key = "StatusRunning");
    // Stops the count; a count of seconds on the line is taken away, since the wait is over.
    void stopClock();
    bool clockRunning() const;
    qint64 elapsedMs() const;  // 0 when the clock does not run

    // "850 ms", "3.2 s".
    static QString elapsedText(qint64 milliseconds);
    // "1 row", "1,234 rows".
    static QString rowCountText(qint64 rows);
    // The text of `oneKey` when `count` is 1, else that of `manyKey`, with the count in %1.
    static QString countText(qint64 count, const char* oneKey, const char* manyKey);
    // Two or more messages on one line, with a separator between them; empty ones left out.
    static QString joined(const QStringList& messages);

private:
    void showElapsed();
    void display(const QString& text, bool isError);

    QPointer<QLabel> m_label;
    QString m_text;
    bool m_isError = false;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    const char* m_clockKey = "StatusRunning";
    bool m_showsElapsed = false;
    QString m_note;  // said beside the next text shown
};
