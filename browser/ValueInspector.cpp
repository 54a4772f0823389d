#include "browser/ValueInspector.h"

#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/SqlWorker.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"
#include "util/Prompter.h"

#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QModelIndex>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>

#include <sqlite3.h>

namespace {

constexpr int kTextPageIndex = 0;
constexpr int kImagePageIndex = 1;

}  // namespace

ValueInspector::ValueInspector(ResultDelegate& results, Prompter& prompter, QObject* parent)
    : QObject(parent), m_results(results), m_prompter(prompter)
{
    connect(&m_results, &ResultDelegate::valueRead, this, &ValueInspector::onValueRead);
}

ValueInspector::~ValueInspector() = default;

void ValueInspector::setWidgets(QStackedWidget* stack, QPlainTextEdit* textView, QLabel* imageLabel, QLabel* pageLabel,
                                QPushButton* previous, QPushButton* next, QPushButton* copy, QPushButton* save)
{
    m_stack = stack;
    m_textView = textView;
    m_textFont = textView->font();
    m_imageLabel = imageLabel;
    m_pageLabel = pageLabel;
    m_previous = previous;
    m_next = next;
    connect(previous, &QPushButton::clicked, this, &ValueInspector::previousPage);
    connect(next, &QPushButton::clicked, this, &ValueInspector::nextPage);
    connect(copy, &QPushButton::clicked, this, &ValueInspector::copyAction);
    connect(save, &QPushButton::clicked, this, &ValueInspector::saveAction);
    // Tab reaches the buttons whatever the style's habit (some give buttons no keyboard focus).
    for (QPushButton* button : {previous, next, copy, save})
        button->setFocusPolicy(Qt::StrongFocus);
    showPage();
}

void ValueInspector::setPanelVisible(bool visible)
{
    m_panelVisible = visible;
}

bool ValueInspector::isReading() const
{
    return m_awaited != 0;
}

void ValueInspector::showCell(const QModelIndex& index)
{
    // Until the new value arrives, the panel shows nothing rather than the cell before.
    showNothing();
    // A hidden panel reads nothing; it is given the current cell when it shows again.
    if (!m_panelVisible || !index.isValid())
        return;
    // A value that the rows at hand hold whole needs no read.
    if (const std::optional<ResultTableModel::WholeValue> value = m_results.model()->wholeValue(index)) {
        showValue(value->type, value->text.toUtf8());
        return;
    }
    // One read at a time, and only the latest cell asked for is read next: an arrow key
    // held down does not pile up reads of the cells passed.
    if (m_awaited != 0) {
        m_waiting = index;
        return;
    }
    m_waiting = QPersistentModelIndex();
    m_awaited = m_results.readValue(index);
}

void ValueInspector::showNothing()
{
    m_hasValue = false;
    m_type = SQLITE_NULL;
    m_bytes.clear();
    m_text.clear();
    m_isText = false;
    m_isImage = false;
    m_page = 0;
    if (m_textView)
        m_textView->clear();
    if (m_pageLabel)
        m_pageLabel->clear();
    if (m_stack)
        m_stack->setCurrentIndex(kTextPageIndex);
}

void ValueInspector::onValueRead(TransferId id, int type, const QByteArray& bytes)
{
    if (id != m_awaited)
        return;
    m_awaited = {};
    if (m_waiting.isValid()) {
        const QModelIndex next = m_waiting;
        m_waiting = QPersistentModelIndex();
        showCell(next);
        return;
    }
    if (type != SqlWorker::kValueUnread)
        showValue(type, bytes);
}

void ValueInspector::showValue(int type, const QByteArray& bytes)
{
    m_hasValue = true;
    m_type = type;
    m_bytes = bytes;
    m_page = 0;
    m_isImage = type == SQLITE_BLOB && !QImage::fromData(bytes).isNull();
    m_text.clear();
    m_isText = false;
    // A text that is not valid UTF-8 shows its bytes, as a BLOB does: read as text it
    // would show something else than what is stored.
    if (type == SQLITE_TEXT || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        if (const std::optional<QString> text = MiscTool::strictUtf8(bytes)) {
            m_isText = true;
            m_text = prettyJson(bytes).value_or(*text);
        }
    }
    showPage();
}

bool ValueInspector::isText() const
{
    return m_isText;
}

bool ValueInspector::isBytes() const
{
    return m_type != SQLITE_NULL && !m_isText && !m_isImage;
}

int ValueInspector::pageCount() const
{
    const qsizetype size = isText() ? m_text.size() : isBytes() ? m_bytes.size() : 0;
    const qsizetype pageSize = isText() ? kTextPageChars : kHexPageBytes;
    return int(std::max<qsizetype>(1, (size + pageSize - 1) / pageSize));
}

int ValueInspector::page() const
{
    return m_page;
}

void ValueInspector::previousPage()
{
    if (m_page > 0) {
        --m_page;
        showPage();
    }
}

void ValueInspector::nextPage()
{
    if (m_page + 1 < pageCount()) {
        ++m_page;
        showPage();
    }
}

void ValueInspector::showPage()
{
    if (!m_textView || !m_stack)
        return;
    if (m_isImage) {
        QPixmap picture;
        picture.loadFromData(m_bytes);
        m_imageLabel->setPixmap(picture);
        m_stack->setCurrentIndex(kImagePageIndex);
    } else {
        QString shown;
        const bool dump = !(m_type == SQLITE_NULL && m_hasValue) && !isText();
        if (m_type == SQLITE_NULL && m_hasValue)
            shown = QStringLiteral("NULL");
        else if (isText())
            shown = m_text.mid(m_page * kTextPageChars, kTextPageChars);
        else
            shown = hexDump(QByteArrayView(m_bytes).sliced(std::min<qsizetype>(m_page * kHexPageBytes, m_bytes.size()))
                                .first(std::min<qsizetype>(kHexPageBytes, m_bytes.size() - std::min<qsizetype>(m_page * kHexPageBytes, m_bytes.size()))),
                            qint64(m_page) * kHexPageBytes);
        setDumpLayout(dump);
        m_textView->setPlainText(shown);
        m_stack->setCurrentIndex(kTextPageIndex);
    }
    const bool paged = pageCount() > 1;
    // A BLOB says what it is: its size and, when its first bytes tell, the kind of file.
    QStringList label;
    if (m_type == SQLITE_BLOB)
        label.append(blobDescription(m_bytes));
    if (paged)
        label.append(Localizer::text("ValuePage").arg(m_page + 1).arg(pageCount()));
    m_pageLabel->setText(label.join(QStringLiteral(" — ")));
    m_previous->setEnabled(paged && m_page > 0);
    m_next->setEnabled(paged && m_page + 1 < pageCount());
}

QString ValueInspector::blobKind(QByteArrayView bytes)
{
    static const struct
    {
        QByteArrayView start;
        const char* kind;
    } kinds[] = {
        {"\x89PNG\r\n\x1a\n", "PNG"},  {"\xff\xd8\xff", "JPEG"}, {"GIF87a", "GIF"},   {"GIF89a", "GIF"},
        {"%PDF-", "PDF"},                {"PK\x03\x04", "ZIP"},    {"PK\x05\x06", "ZIP"}, {"\x1f\x8b", "gzip"},
        {"SQLite format 3", "SQLite"},   {"BM", "BMP"},
    };
    for (const auto& known : kinds) {
        if (bytes.startsWith(known.start))
            return QString::fromLatin1(known.kind);
    }
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == QByteArrayView("WEBP"))
        return QStringLiteral("WebP");
    return {};
}

QString ValueInspector::blobDescription(QByteArrayView bytes)
{
    const QString size = QLocale().toString(bytes.size());
    const QString kind = blobKind(bytes);
    return kind.isEmpty() ? Localizer::text("ValueBlobSize").arg(size) : Localizer::text("ValueBlobKind").arg(size, kind);
}

void ValueInspector::setDumpLayout(bool dump)
{
    // A dump keeps its sixteen bytes a line in columns however narrow the panel: the lines
    // scroll sideways instead of wrapping, in a fixed-width font. A text wraps at the panel's
    // edge in the font it was given.
    m_textView->setLineWrapMode(dump ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    m_textView->setFont(dump ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : m_textFont);
}

void ValueInspector::copyAction()
{
    auto* data = new QMimeData;  // the clipboard takes it
    if (isText()) {
        data->setText(m_text);
    } else if (m_type != SQLITE_NULL) {
        data->setData(QStringLiteral("application/octet-stream"), m_bytes);
        if (m_isImage)
            data->setImageData(QImage::fromData(m_bytes));
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

void ValueInspector::saveAction()
{
    if (m_type == SQLITE_NULL)
        return;
    const std::optional<QString> path = m_prompter.chooseValueFile(m_textView ? m_textView->window() : nullptr);
    if (!path)
        return;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.commit())
        m_prompter.inform(m_textView ? m_textView->window() : nullptr, Localizer::text("ValueSaveFailed"), file.errorString());
}

QString ValueInspector::hexDump(QByteArrayView bytes, qint64 firstOffset)
{
    QString dump;
    for (qsizetype line = 0; line < bytes.size(); line += 16) {
        const QByteArrayView chunk = bytes.sliced(line, std::min<qsizetype>(16, bytes.size() - line));
        QString hex;
        QString printable;
        for (qsizetype at = 0; at < 16; ++at) {
            if (at < chunk.size()) {
                const auto byte = quint8(chunk[at]);
                hex += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0'));
                printable += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QLatin1Char('.');
            } else {
                hex += QStringLiteral("   ");
            }
        }
        dump += QStringLiteral("%1  %2 %3\n").arg(firstOffset + line, 8, 16, QLatin1Char('0')).arg(hex, printable);
    }
    return dump;
}

std::optional<QString> ValueInspector::prettyJson(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}
