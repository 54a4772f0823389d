#include "db/CopyText.h"

#include "util/Localizer.h"
#include "util/MiscTool.h"

#include <QLocale>

#include <sqlite3.h>

void CopyText::addRow(const QStringList& cells)
{
    QStringList quoted;
    QString htmlRow = QStringLiteral("<tr>");
    for (const QString& cell : cells) {
        quoted.append(quotedIfNeeded(cell));
        htmlRow += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
    }
    m_text += quoted.join(QLatin1Char('\t')) + QLatin1Char('\n');
    m_html += htmlRow + QStringLiteral("</tr>");
    ++m_rows;
}

QString CopyText::cellOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        return blobText(sqlite3_column_bytes(statement, column));
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const QByteArrayView bytes(text, text ? sqlite3_column_bytes(statement, column) : 0);
        const std::optional<QString> value = MiscTool::strictUtf8(bytes);
        return value ? *value : notUtf8Text(bytes.size());
    }
    }
}

QString CopyText::blobText(qint64 bytes)
{
    return QStringLiteral("BLOB, ") + sizeText(bytes);
}

QString CopyText::notUtf8Text(std::optional<qint64> bytes)
{
    if (!bytes)
        return Localizer::text("NotUtf8Text");
    return Localizer::text("NotUtf8TextOfSize").arg(sizeText(*bytes));
}

QString CopyText::sizeText(qint64 bytes)
{
    // Qt says "1 bytes".
    return bytes == 1 ? QStringLiteral("1 byte") : QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString CopyText::tabSeparated() const
{
    return m_text;
}

QString CopyText::html() const
{
    return QStringLiteral("<table>") + m_html + QStringLiteral("</table>");
}

qsizetype CopyText::rowCount() const
{
    return m_rows;
}

QString CopyText::quotedIfNeeded(const QString& cell)
{
    if (!cell.contains(QLatin1Char('\t')) && !cell.contains(QLatin1Char('\n')) && !cell.contains(QLatin1Char('\r')) &&
        !cell.contains(QLatin1Char('"')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

qint64 CopyText::byteSize() const
{
    return (qint64(m_text.size()) + qint64(m_html.size())) * qint64(sizeof(QChar));
}
