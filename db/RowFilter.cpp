#include "db/RowFilter.h"

#include "db/DB.h"
#include "db/FoldedContains.h"
#include "db/TypedValue.h"

namespace {
// The LIKE pattern that finds `text` anywhere, its own '%', '_' and backslash taken as they are.
QString likePattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}
}  // namespace

RowFilter RowFilter::fromTexts(const QStringList& columns, const QStringList& texts, Letters letters, int firstParameter)
{
    static const QStringList comparisons = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                            QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
    RowFilter filter;
    QStringList terms;
    for (qsizetype column = 0; column < std::min(columns.size(), texts.size()); ++column) {
        // Blanks around a comparison or a NULL test do not count; in a text to find, they do.
        const QString text = texts[column].trimmed();
        if (text.isEmpty())
            continue;
        const QString quoted = DB::quoteIdentifier(columns[column]);
        if (text.compare(QLatin1StringView("NULL"), Qt::CaseInsensitive) == 0) {
            terms.append(quoted + QStringLiteral(" IS NULL"));
            continue;
        }
        if (text.compare(QLatin1StringView("!NULL"), Qt::CaseInsensitive) == 0) {
            terms.append(quoted + QStringLiteral(" IS NOT NULL"));
            continue;
        }
        const QString parameter = QStringLiteral("?%1").arg(firstParameter + filter.values.size());
        const auto comparison = std::find_if(comparisons.cbegin(), comparisons.cend(),
                                             [&](const QString& prefix) { return text.startsWith(prefix); });
        if (comparison != comparisons.cend()) {
            terms.append(quoted + QLatin1Char(' ') + *comparison + QLatin1Char(' ') + parameter);
            // As it would be stored when typed into the cell: the column's affinity then
            // decides, so "007" compares as a text with a TEXT column and as 7 with an INTEGER one.
            filter.values.append(TypedValue::fromText(text.mid(comparison->size()).trimmed()));
        } else if (letters == Letters::AsciiFolded) {
            terms.append(quoted + QStringLiteral(" LIKE ") + parameter + QStringLiteral(" ESCAPE '\\'"));
            filter.values.append(likePattern(texts[column]));
        } else {
            terms.append(QString::fromLatin1(FoldedContains::kFunctionName) + QLatin1Char('(') + quoted +
                         QStringLiteral(", ") + parameter + QLatin1Char(')'));
            filter.values.append(texts[column]);
        }
    }
    filter.where = terms.join(QStringLiteral(" AND "));
    return filter;
}
