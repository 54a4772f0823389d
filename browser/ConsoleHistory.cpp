#include "browser/ConsoleHistory.h"

#include "util/FileSaver.h"
#include "util/Localizer.h"
#include "views/SqlConsole.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextCursor>

namespace {

void warn(const QString& message)
{
    qWarning().noquote() << QStringLiteral("[ConsoleHistory]:%1").arg(message);
}

// The entries of a stored history; false when the content is not a JSON array of strings.
bool parseEntries(const QByteArray& content, QStringList& entries, QString& problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = error.errorString();
        return false;
    }
    if (!document.isArray()) {
        problem = QStringLiteral("not a list of texts");
        return false;
    }
    for (const QJsonValue value : document.array()) {
        if (!value.isString()) {
            problem = QStringLiteral("an entry is not a text");
            return false;
        }
        entries.append(ConsoleHistory::keptForm(value.toString()));
    }
    return true;
}

constexpr qsizetype kNoteBeginning = 80;  // characters of the text that its note shows

}  // namespace

ConsoleHistory::ConsoleHistory(QObject* parent)
    : QObject(parent), m_saver(new FileSaver(QStringLiteral("ConsoleHistoryWriter"), this))
{
    load();
    m_position = m_entries.size();
    // Said where the write failed, on the saver's thread; the window hears of it in turn.
    connect(m_saver, &FileSaver::written, this, [](const QString& path, bool ok, const QString& reason) {
        if (!ok)
            qWarning().noquote() << QStringLiteral("[ConsoleHistory]:cannot save %1 (%2).").arg(path, reason);
    }, Qt::DirectConnection);
    connect(m_saver, &FileSaver::written, this, [this](const QString&, bool ok) { emit saved(ok); });
}

ConsoleHistory::~ConsoleHistory()
{
    // The newest list reaches the file before the history goes.
    m_saver->waitUntilWritten();
}

void ConsoleHistory::attach(QPlainTextEdit* console)
{
    console->installEventFilter(this);
}

void ConsoleHistory::remember(const QString& text)
{
    const QString kept = keptForm(text);
    const bool isNew = !kept.trimmed().isEmpty() && (m_entries.isEmpty() || m_entries.constLast() != kept);
    if (isNew) {
        m_entries.append(kept);
        if (m_entries.size() > kMaxEntries)
            m_entries.remove(0, m_entries.size() - kMaxEntries);
        save();
    }
    m_position = m_entries.size();
    m_draft.clear();
}

QStringList ConsoleHistory::entries() const
{
    return m_entries;
}

QString ConsoleHistory::storagePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("console-history.json"));
}

QString ConsoleHistory::keptForm(const QString& text)
{
    if (text.size() <= kLongestKept)
        return text;
    // The digest tells two long texts apart (a repeat of the newest is not kept twice).
    const QByteArrayView bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12);
    const QString beginning = QStringView(text).trimmed().left(kNoteBeginning).toString().section(QLatin1Char('\n'), 0, 0);
    return Localizer::text("HistoryLongText")
        .arg(QLocale().toString(qlonglong(text.size())), QString::fromLatin1(digest), beginning);
}

bool ConsoleHistory::eventFilter(QObject* watched, QEvent* event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    auto* console = qobject_cast<QPlainTextEdit*>(watched);
    const std::optional<Direction> direction =
        isKey && console ? browsingDirection(static_cast<QKeyEvent*>(event)) : std::nullopt;
    if (!direction)
        return QObject::eventFilter(watched, event);
    // Accepting the override keeps a window shortcut on the same keys from taking them.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        browse(console, *direction);
    return true;
}

std::optional<ConsoleHistory::Direction> ConsoleHistory::browsingDirection(const QKeyEvent* event)
{
    // The arrows of a numeric keypad count as well.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return std::nullopt;
    if (event->key() == Qt::Key_Up)
        return Direction::Older;
    if (event->key() == Qt::Key_Down)
        return Direction::Newer;
    return std::nullopt;
}

void ConsoleHistory::browse(QPlainTextEdit* console, Direction direction)
{
    const qsizetype afterNewest = m_entries.size();
    // Each console browses from its own text: a draft kept for another one is not this one's.
    if (console != m_browsed) {
        m_browsed = console;
        m_position = afterNewest;
        m_draft.clear();
    }
    if (direction == Direction::Older) {
        if (m_position == 0)
            return;
        if (m_position == afterNewest)
            m_draft = SqlConsole::textOf(*console);
        --m_position;
    } else {
        if (m_position == afterNewest)
            return;
        ++m_position;
    }
    replaceText(console, m_position == afterNewest ? m_draft : m_entries.at(m_position));
}

// Replaces the console's text as one step that Undo takes back, with the cursor at the end.
void ConsoleHistory::replaceText(QPlainTextEdit* console, const QString& text)
{
    QTextCursor cursor(console->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    SqlConsole::insertText(*console, cursor, text);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::End);
    console->setTextCursor(cursor);
    console->ensureCursorVisible();
}

void ConsoleHistory::load()
{
    QFile file(storagePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("cannot read %1 (%2); starting with an empty history.")
                 .arg(file.fileName(), file.errorString()));
        return;
    }
    QStringList entries;
    QString problem;
    if (!parseEntries(file.readAll(), entries, problem)) {
        warn(QStringLiteral("%1 is damaged (%2); starting with an empty history.").arg(file.fileName(), problem));
        return;
    }
    if (entries.size() > kMaxEntries)
        entries.remove(0, entries.size() - kMaxEntries);
    m_entries = entries;
}

void ConsoleHistory::save() const
{
    // The path as it is now: the data folder follows the environment.
    m_saver->save(storagePath(), QJsonDocument(QJsonArray::fromStringList(m_entries)).toJson(QJsonDocument::Indented));
}
