#include "transfer/RecordColumns.h"

#include <QSet>

RecordColumns::RecordColumns(ImportOptions::Format format) : m_byKey(format == ImportOptions::Format::Json)
{
}

void RecordColumns::addColumn(const QString& name)
{
    QString unique = name.trimmed().isEmpty() ? QStringLiteral("column%1").arg(m_names.size() + 1) : name;
    for (int suffix = 2; m_names.contains(unique, Qt::CaseInsensitive); ++suffix)
        unique = QStringLiteral("%1_%2").arg(name).arg(suffix);
    m_names.append(unique);
    m_guesses.emplace_back();
}

void RecordColumns::nameFromHeader(const ImportRecord& header)
{
    for (qsizetype field = 0; field < header.size(); ++field) {
        const std::string_view name = header.value(field);
        addColumn(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
}

void RecordColumns::nameByPosition(qsizetype count)
{
    for (qsizetype column = m_names.size(); column < count; ++column)
        addColumn(QString());
}

void RecordColumns::setNames(const QStringList& names)
{
    m_names.clear();
    m_keys.clear();
    m_guesses.clear();
    for (const QString& name : names) {
        m_keys.emplace(name.toStdString(), int(m_names.size()));
        m_names.append(name);
        m_guesses.emplace_back();
    }
}

int RecordColumns::columnOf(const ImportRecord& record, qsizetype field, bool learn)
{
    if (!m_byKey)
        return field < m_names.size() ? int(field) : -1;
    const std::string_view key = record.key(field);
    // Most records list their keys in the same order: the column of the same position first.
    if (field < m_names.size()) {
        const QByteArray expected = m_names[field].toUtf8();
        if (std::string_view(expected.constData(), size_t(expected.size())) == key)
            return int(field);
    }
    const std::string name(key);
    if (const auto known = m_keys.find(name); known != m_keys.end())
        return known->second;
    if (!learn)
        return -1;
    m_keys.emplace(name, int(m_names.size()));
    m_names.append(QString::fromStdString(name));
    m_guesses.emplace_back();
    return int(m_names.size()) - 1;
}

void RecordColumns::observe(int column, ImportRecord::Kind kind, std::string_view value)
{
    Guess& guess = m_guesses[size_t(column)];
    switch (kind) {
    case ImportRecord::Kind::Null:
        return;
    case ImportRecord::Kind::Boolean:
        guess.seen = true;
        return;
    case ImportRecord::Kind::Text:
    case ImportRecord::Kind::Json:
        guess.seen = true;
        guess.integers = guess.numbers = false;
        return;
    case ImportRecord::Kind::Raw:
    case ImportRecord::Kind::Number:
        break;
    }
    if (value.empty() || (!guess.numbers && guess.seen))
        return;
    guess.seen = true;
    switch (ValueShape::kindOf(value)) {
    case ValueShape::Kind::Integer:
        break;
    case ValueShape::Kind::Real:
        guess.integers = false;
        break;
    case ValueShape::Kind::Text:
        guess.integers = guess.numbers = false;
        break;
    }
}

ImportOptions::ColumnType RecordColumns::guessedType(int column) const
{
    const Guess& guess = m_guesses[size_t(column)];
    if (!guess.seen || !guess.numbers)
        return ImportOptions::ColumnType::Text;
    return guess.integers ? ImportOptions::ColumnType::Integer : ImportOptions::ColumnType::Real;
}
