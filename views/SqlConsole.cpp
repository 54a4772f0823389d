#include "views/SqlConsole.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

constexpr int kFoldType = QTextFormat::UserObject + 1;
constexpr int kFoldId = QTextFormat::UserProperty + 1;
constexpr qsizetype kLabelBeginning = 40;  // characters of the line that its mark shows
constexpr qreal kPadding = 4;

bool isFold(const QTextFormat& format)
{
    return format.objectType() == kFoldType;
}

bool hasLongLine(QStringView text)
{
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        if (end - from > SqlConsole::kLongestUnfolded)
            return true;
        from = end + 1;
    }
    return false;
}

}  // namespace

SqlConsole::SqlConsole(QWidget* parent) : QPlainTextEdit(parent)
{
    document()->documentLayout()->registerHandler(kFoldType, this);
    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, &SqlConsole::loadMore);
}

void SqlConsole::loadText(const QString& text, qsizetype firstPart)
{
    finishLoading();
    m_loadingText = true;
    m_loading = text;
    m_loadedUpTo = 0;
    m_wasReadOnly = isReadOnly();
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    loadUpTo(firstPart);
    // The rest waits until the window has shown the first part.
    if (m_loadedUpTo < m_loading.size())
        m_loadTimer.start(kFirstPartShownMs);
    else
        finishLoading();
}

bool SqlConsole::isLoading() const
{
    return m_loadingText;
}

void SqlConsole::finishLoading()
{
    if (!m_loadingText)
        return;
    m_loadTimer.stop();
    loadUpTo(m_loading.size());
    m_loadingText = false;
    m_loading = QString();
    m_loadedUpTo = 0;
    document()->setUndoRedoEnabled(true);
    setReadOnly(m_wasReadOnly);
    emit textLoaded();
}

void SqlConsole::finishLoading(QPlainTextEdit& editor)
{
    if (auto* console = qobject_cast<SqlConsole*>(&editor))
        console->finishLoading();
}

// Puts in the text up to `end`, carried on to the end of its line: a part always ends
// with whole lines, so that a long line is folded as a whole.
void SqlConsole::loadUpTo(qsizetype end)
{
    if (end <= m_loadedUpTo || m_loadedUpTo >= m_loading.size())
        return;
    const qsizetype lineEnd = m_loading.indexOf(u'\n', std::max(end, m_loadedUpTo + 1) - 1);
    const qsizetype upTo = lineEnd < 0 ? m_loading.size() : lineEnd + 1;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    insertFolding(cursor, m_loading.sliced(m_loadedUpTo, upTo - m_loadedUpTo));
    m_loadedUpTo = upTo;
}

void SqlConsole::loadMore()
{
    QElapsedTimer turn;
    turn.start();
    while (m_loadedUpTo < m_loading.size() && turn.elapsed() < kLoadTurnMs)
        loadUpTo(m_loadedUpTo + kLoadPart);
    if (m_loadedUpTo < m_loading.size())
        m_loadTimer.start(0);
    else
        finishLoading();
}

void SqlConsole::setFoldLabel(const QString& label)
{
    m_foldLabel = label;
    viewport()->update();
}

QString SqlConsole::textOf(const QPlainTextEdit& editor)
{
    return textOf(editor, QTextCursor(editor.document()));
}

QString SqlConsole::textOf(const QPlainTextEdit& editor, const QTextCursor& range)
{
    QString text = documentText(editor, range);
    // While a text comes in, what is not in yet belongs to the whole text.
    const auto* console = qobject_cast<const SqlConsole*>(&editor);
    if (console && !range.hasSelection() && console->m_loadedUpTo < console->m_loading.size())
        text += QStringView(console->m_loading).sliced(console->m_loadedUpTo);
    return text;
}

QString SqlConsole::documentText(const QPlainTextEdit& editor, const QTextCursor& range)
{
    const auto* console = qobject_cast<const SqlConsole*>(&editor);
    if (!console || console->m_folds.isEmpty()) {
        if (!range.hasSelection())
            return editor.toPlainText();
        QString selection = range.selectedText();
        selection.replace(QChar::ParagraphSeparator, u'\n');
        selection.replace(QChar::LineSeparator, u'\n');
        return selection;
    }
    const QTextDocument* document = editor.document();
    const int start = range.hasSelection() ? range.selectionStart() : 0;
    const int end = range.hasSelection() ? range.selectionEnd() : document->characterCount() - 1;
    QString text;
    const QTextBlock first = document->findBlock(start);
    for (QTextBlock block = first; block.isValid() && block.position() <= end; block = block.next()) {
        if (block != first)
            text += u'\n';
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = qMax(start, fragment.position());
            const int to = qMin(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            if (isFold(fragment.charFormat())) {
                for (int n = from; n < to; ++n)
                    text += console->foldedLine(fragment.charFormat());
            } else {
                text += QStringView(fragment.text()).sliced(from - fragment.position(), to - from);
            }
        }
    }
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void SqlConsole::insertText(QPlainTextEdit& editor, QTextCursor& cursor, const QString& text)
{
    finishLoading(editor);
    if (auto* console = qobject_cast<SqlConsole*>(&editor))
        console->insertFolding(cursor, text);
    else
        cursor.insertText(text);
}

void SqlConsole::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText() || !hasLongLine(source->text())) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    insertFolding(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* SqlConsole::createMimeDataFromSelection() const
{
    if (m_folds.isEmpty())
        return QPlainTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(textOf(*this, textCursor()));
    return data;
}

// Inserts the text as one step; each line too long to lay out quickly becomes one fold.
void SqlConsole::insertFolding(QTextCursor& cursor, const QString& text)
{
    forgetUnreachableFolds();
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(QTextFormat::ObjectType);
    plain.clearProperty(kFoldId);
    cursor.beginEditBlock();
    QString pending;
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        if (end - from > kLongestUnfolded) {
            cursor.insertText(pending, plain);
            pending.clear();
            QTextCharFormat fold;
            fold.setObjectType(kFoldType);
            fold.setProperty(kFoldId, m_nextFold);
            m_folds.insert(m_nextFold++, text.sliced(from, end - from));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), fold);
        } else {
            pending += QStringView(text).sliced(from, end - from);
        }
        if (end < text.size())
            pending += u'\n';
        from = end + 1;
    }
    cursor.insertText(pending, plain);
    cursor.endEditBlock();
}

// Once no Undo or Redo can bring a deleted fold back, its line is let go.
void SqlConsole::forgetUnreachableFolds()
{
    if (m_folds.isEmpty() || document()->isUndoAvailable() || document()->isRedoAvailable())
        return;
    QSet<int> shown;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (isFold(it.fragment().charFormat()))
                shown.insert(it.fragment().charFormat().intProperty(kFoldId));
        }
    }
    m_folds.removeIf([&shown](const auto& fold) { return !shown.contains(fold.key()); });
}

QString SqlConsole::foldedLine(const QTextFormat& format) const
{
    return m_folds.value(format.intProperty(kFoldId));
}

QString SqlConsole::label(const QTextFormat& format) const
{
    const QString line = foldedLine(format);
    QString beginning = QStringView(line).left(kLabelBeginning).toString();
    beginning.replace(u'\t', u' ');
    return m_foldLabel.arg(QLocale().toString(qlonglong(line.size())), beginning + QChar(0x2026));
}

QSizeF SqlConsole::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QFontMetricsF metrics(font());
    return {metrics.horizontalAdvance(label(format)) + 2 * kPadding, metrics.height()};
}

void SqlConsole::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette().color(QPalette::Mid));
    painter->setBrush(palette().color(QPalette::AlternateBase));
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->setPen(palette().color(QPalette::Text));
    painter->setFont(font());
    painter->drawText(rect.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, label(format));
    painter->restore();
}
