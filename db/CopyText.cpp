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

QList<QStringList> CopyText::parseTabSeparated(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    qsizetype at = 0;
    const qsizetype end = text.size();
    while (at < end) {
        if (text[at] == QLatin1Char('"') && cell.isEmpty()) {
            // A quoted cell: up to the quote not doubled.
            ++at;
            while (at < end) {
                if (text[at] == QLatin1Char('"')) {
                    if (at + 1 < end && text[at + 1] == QLatin1Char('"')) {
                        cell += QLatin1Char('"');
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                cell += text[at++];
            }
            continue;
        }
        const QChar c = text[at++];
        if (c == QLatin1Char('\t')) {
            row.append(cell);
            cell.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && at < end && text[at] == QLatin1Char('\n'))
                ++at;
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty())
        rows.append(row << cell);
    return rows;
}
