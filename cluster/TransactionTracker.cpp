#include "cluster/TransactionTracker.h"

#include "db/SqlText.h"

#include <QRegularExpression>

namespace {
// The statement's first three words, upper-cased.
QStringList leadingWords(const QString& statement)
{
    static const QRegularExpression words(
        QStringLiteral("^\\s*([A-Za-z]+)(?:\\s+([A-Za-z]+))?(?:\\s+([A-Za-z]+))?"));
    const QRegularExpressionMatch match = words.match(statement);
    return {match.captured(1).toUpper(), match.captured(2).toUpper(), match.captured(3).toUpper()};
}

// ROLLBACK [TRANSACTION] TO goes back to a savepoint and leaves the transaction open.
bool isEnd(const QStringList& words)
{
    if (words[0] == u"ROLLBACK")
        return words[1] != u"TO" && !(words[1] == u"TRANSACTION" && words[2] == u"TO");
    return words[0] == u"COMMIT" || words[0] == u"END";
}
}  // namespace

void TransactionTracker::note(const QString& sql)
{
    for (const SqlText::Span& span : SqlText::statements(sql))
        noteStatement(sql.mid(span.begin, span.end - span.begin));
}

bool TransactionTracker::ends(const QString& sql)
{
    for (const SqlText::Span& span : SqlText::statements(sql)) {
        const QStringList words = leadingWords(sql.mid(span.begin, span.end - span.begin));
        if (isEnd(words) || words[0] == u"RELEASE")
            return true;
    }
    return false;
}

void TransactionTracker::reset()
{
    m_open = false;
    m_savepoints = 0;
}

void TransactionTracker::noteStatement(const QString& statement)
{
    const QStringList words = leadingWords(statement);
    if (words[0] == u"BEGIN") {
        m_open = true;
        m_savepoints = 0;
    } else if (isEnd(words)) {
        reset();
    } else if (words[0] == u"SAVEPOINT") {
        if (!m_open || m_savepoints > 0)
            ++m_savepoints;
        m_open = true;
    } else if (words[0] == u"RELEASE" && m_savepoints > 0 && --m_savepoints == 0) {
        m_open = false;
    }
}
