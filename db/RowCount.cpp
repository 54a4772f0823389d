#include "db/RowCount.h"

#include "db/JobGate.h"
#include "db/RowSource.h"

#include <sqlite3.h>

RowCount::RowCount(JobGate& gate, SourceOf sourceOf, QObject* parent)
    : QObject(parent), m_gate(gate), m_sourceOf(std::move(sourceOf))
{
}

void RowCount::schedule(quint64 ticket)
{
    if (m_scheduledFor == ticket)
        return;
    m_scheduledFor = ticket;
    // Queued behind whatever has arrived meanwhile, so that page reads go first.
    QMetaObject::invokeMethod(this, [this, ticket] { step(ticket); }, Qt::QueuedConnection);
}

void RowCount::cancelScheduled()
{
    m_scheduledFor = 0;
}

bool RowCount::isScheduled() const
{
    return m_scheduledFor != 0;
}

void RowCount::reset()
{
    m_scheduledFor = 0;
    m_toldFor = 0;
    m_countedSoFar = 0;
    m_reported.invalidate();
}

void RowCount::step(quint64 ticket)
{
    // A step queued for a read that has been replaced does nothing, and leaves the step
    // queued for the new read alone.
    if (ticket != m_scheduledFor)
        return;
    m_scheduledFor = 0;
    RowSource* source = m_sourceOf(ticket);
    if (!source)
        return;
    // Once the count has been told, the steps only note keys for jumps: the window hears
    // nothing more of them, and a stop or failure just ends them.
    const bool notingKeys = m_toldFor == ticket;
    switch (m_gate.begin(JobGate::Kind::Count, ticket)) {
    case JobGate::Start::Superseded:
        return;
    case JobGate::Start::Stopped:
        end(*source, true);
        if (!notingKeys)
            emit countFailed(ticket, m_countedSoFar, SQLITE_INTERRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)));
        return;
    case JobGate::Start::Run:
        break;
    }
    const RowSource::CountProgress progress = source->countMore(kCountStepRows);
    if (m_gate.end())
        source->suspend();  // SQLite keeps a connection interrupted until none of its statements runs
    if (!progress.outcome.ok()) {
        end(*source, progress.outcome.code == SQLITE_INTERRUPT);
        if (!notingKeys)
            emit countFailed(ticket, progress.counted, progress.outcome.code, progress.outcome.message);
        return;
    }
    m_countedSoFar = progress.counted;
    // The window hears of the count now and then, not after every step: each report makes it
    // lay out the table again.
    if (!notingKeys && (progress.complete || !m_reported.isValid() || m_reported.elapsed() >= kCountReportMs)) {
        m_reported.start();
        emit rowsCounted(ticket, progress.counted, progress.complete);
    }
    if (progress.complete)
        m_toldFor = ticket;
    if (progress.complete && !progress.notingKeys) {
        end(*source, false);
        return;
    }
    emit stepped(ticket);
    schedule(ticket);
}

void RowCount::end(RowSource& source, bool stopped)
{
    // The count's statement is done with; a reader left open goes soon after.
    source.suspend();
    emit ended(stopped);
}
