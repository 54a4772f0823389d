#include "browser/MessageLine.h"

#include "util/Localizer.h"
#include "views/PaletteTones.h"

#include <QLabel>
#include <QLocale>

namespace {

constexpr int kElapsedRefreshMs = 100;

}  // namespace

MessageLine::MessageLine(QObject* parent) : QObject(parent)
{
    m_ticker.setInterval(kElapsedRefreshMs);
    connect(&m_ticker, &QTimer::timeout, this, &MessageLine::showElapsed);
}

MessageLine::~MessageLine() = default;

QLabel* MessageLine::label() const
{
    return m_label;
}

void MessageLine::setLabel(QLabel* label)
{
    m_label = label;
}

void MessageLine::show(const QString& text, bool isError)
{
    m_showsElapsed = false;
    // A note stands beside what is said next, and goes with it; an empty line keeps it.
    const QString withNote = joined({text, m_note});
    if (!text.isEmpty())
        m_note.clear();
    display(withNote, isError);
}

void MessageLine::note(const QString& text)
{
    m_note.clear();
    if (text.isEmpty())
        return;  // only forgets the note: what the line shows stays
    show(text);
    m_note = text;
}

void MessageLine::display(const QString& text, bool isError)
{
    m_text = text;
    m_isError = isError;
    if (!m_label)
        return;
    m_label->setText(text);
    m_label->setToolTip(text);  // the whole text, should the line be too short for it
    m_label->setStyleSheet(isError ? QStringLiteral("color: %1;").arg(PaletteTones::errorText(m_label->palette()).name())
                                   : QString());
}

QString MessageLine::text() const
{
    return m_text;
}

bool MessageLine::isError() const
{
    return m_isError;
}

void MessageLine::clear()
{
    show(QString());
}

void MessageLine::withdraw(const QString& text)
{
    if (!text.isEmpty() && m_text == text)
        clear();
}

void MessageLine::startClock(const char* key)
{
    m_clockKey = key;
    m_clock.start();
    m_ticker.start();
}

void MessageLine::stopClock()
{
    if (m_showsElapsed)
        show(QString());
    m_ticker.stop();
    m_clock.invalidate();
}

bool MessageLine::clockRunning() const
{
    return m_clock.isValid();
}

qint64 MessageLine::elapsedMs() const
{
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

void MessageLine::showElapsed()
{
    if (!m_clock.isValid())
        return;
    display(joined({Localizer::text(m_clockKey).arg(elapsedText(m_clock.elapsed())), m_note}), false);
    m_showsElapsed = true;
}

QString MessageLine::elapsedText(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return QStringLiteral("%1 ms").arg(milliseconds);
    return QStringLiteral("%1 s").arg(QLocale().toString(double(milliseconds) / 1000.0, 'f', 1));
}

QString MessageLine::rowCountText(qint64 rows)
{
    return rows == 1 ? Localizer::text("RowCountOne") : Localizer::text("RowCountMany").arg(QLocale().toString(rows));
}

QString MessageLine::countText(qint64 count, const char* oneKey, const char* manyKey)
{
    return Localizer::text(count == 1 ? oneKey : manyKey).arg(QLocale().toString(count));
}

QString MessageLine::joined(const QStringList& messages)
{
    QStringList shown = messages;
    shown.removeAll(QString());
    return shown.join(Localizer::text("MessageSeparator"));
}
