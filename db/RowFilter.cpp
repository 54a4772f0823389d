#include "db/RowFilter.h"

#include "db/DB.h"

namespace {

// A number typed after a comparison compares as a number, as SQLite compares numbers.
QVariant typedValue(const QString& text)
{
    bool isInteger = false;
    const qint64 integer = text.toLongLong(&isInteger);
    if (isInteger)
        return integer;
    bool isReal = false;
    const double real = text.toDouble(&isReal);
    return isReal ? QVariant(real) : QVariant(text);
}

// The text as a LIKE pattern that matches it literally anywhere in a value.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

RowFilter RowFilter::fromTexts(const QStringList& columns, const QStringList& texts)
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
        const QString parameter = QStringLiteral("?%1").arg(kFirstParameter + filter.values.size());
        const auto comparison = std::find_if(comparisons.cbegin(), comparisons.cend(),
                                             [&](const QString& prefix) { return text.startsWith(prefix); });
        if (comparison != comparisons.cend()) {
            terms.append(quoted + QLatin1Char(' ') + *comparison + QLatin1Char(' ') + parameter);
            filter.values.append(typedValue(text.mid(comparison->size()).trimmed()));
        } else {
            terms.append(quoted + QStringLiteral(" LIKE ") + parameter + QStringLiteral(" ESCAPE '\\'"));
            filter.values.append(containsPattern(texts[column]));
        }
    }
    filter.where = terms.join(QStringLiteral(" AND "));
    return filter;
}
