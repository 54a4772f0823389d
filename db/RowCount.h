#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class JobGate;
class RowSource;

// Counts the rows of the read shown in the background, a step at a time, each step queued
// behind whatever the worker was asked meanwhile so that page reads go first. A child of
// the worker, on its thread; the window hears of the count now and then (rowsCounted), of
// its failure or stop once (countFailed).
class RowCount final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCountStepRows = 32768;
    static constexpr int kCountReportMs = 100;
    // The source of the read with this ticket, when it is still the one shown; null otherwise.
    using SourceOf = std::function<RowSource*(quint64 ticket)>;

    RowCount(JobGate& gate, SourceOf sourceOf, QObject* parent);

    // Queues the next step of the count of this read, unless one is queued already.
    void schedule(quint64 ticket);
    // The step queued, if any, does nothing.
    void cancelScheduled();
    // A count is queued: it keeps its statement.
    bool isScheduled() const;
    // Forgets the count of the read that is dropped.
    void reset();

signals:
    void rowsCounted(quint64 ticket, qint64 rows, bool complete);
    void countFailed(quint64 ticket, qint64 rows, int code, const QString& message);
    // A step of the count, or of the noting after it, went well and another is queued.
    void stepped(quint64 ticket);
    // The count's statement is done with, and the source's statements are reset. `stopped`:
    // by a stop, before the count or the noting after it was complete.
    void ended(bool stopped);

private:
    void step(quint64 ticket);
    void end(RowSource& source, bool stopped);

    JobGate& m_gate;
    SourceOf m_sourceOf;
    quint64 m_scheduledFor = 0;  // the read whose count step is queued; 0: none
    qint64 m_countedSoFar = 0;
    quint64 m_toldFor = 0;  // the read whose complete count the window has been told
    QElapsedTimer m_reported;
};
