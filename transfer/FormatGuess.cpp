#include "transfer/FormatGuess.h"

#include "transfer/ValueShape.h"

#include <QFile>

#include <array>
#include <algorithm>
#include <map>

namespace {

constexpr std::array<char, 4> kSeparators = {',', ';', '\t', '|'};
// How many lines the separator's count is compared on.
constexpr int kLines = 20;

bool isNumber(const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    return ValueShape::of(std::string_view(bytes.constData(), size_t(bytes.size()))).kind() != ValueShape::Kind::Text;
}

}  // namespace

QByteArray FormatGuess::firstBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kSampleBytes);
}

char FormatGuess::separator(const QByteArray& firstBytes, char quote)
{
    // The counts of each candidate on each line, quoted text left out.
    std::map<char, QList<int>> counts;
    QList<int> lineCounts(int(kSeparators.size()), 0);
    bool quoted = false;
    int lines = 0;
    for (qsizetype at = 0; at < firstBytes.size() && lines < kLines; ++at) {
        const char byte = firstBytes[at];
        if (quote != 0 && byte == quote) {
            quoted = !quoted;
        } else if (!quoted && (byte == '\n' || at == firstBytes.size() - 1)) {
            for (size_t candidate = 0; candidate < kSeparators.size(); ++candidate)
                counts[kSeparators[candidate]].append(lineCounts[qsizetype(candidate)]);
            lineCounts.fill(0);
            ++lines;
        } else if (!quoted) {
            for (size_t candidate = 0; candidate < kSeparators.size(); ++candidate) {
                if (byte == kSeparators[candidate])
                    ++lineCounts[qsizetype(candidate)];
            }
        }
    }
    char best = ',';
    int bestCount = 0;
    for (const char candidate : kSeparators) {
        const QList<int>& perLine = counts[candidate];
        if (perLine.isEmpty() || perLine.first() == 0)
            continue;
        // The last line may be cut short by the sample's end.
        const qsizetype compared = perLine.size() > 1 ? perLine.size() - 1 : 1;
        const bool steady = std::all_of(perLine.begin(), perLine.begin() + compared,
                                        [&perLine](int count) { return count == perLine.first(); });
        if (steady && perLine.first() > bestCount) {
            best = candidate;
            bestCount = perLine.first();
        }
    }
    return best;
}

bool FormatGuess::hasHeader(const QList<QStringList>& firstRows)
{
    if (firstRows.isEmpty())
        return false;
    const QStringList& names = firstRows.first();
    for (const QString& name : names) {
        if (name.isEmpty() || isNumber(name))
            return false;
    }
    if (firstRows.size() == 1)
        return true;
    for (qsizetype column = 0; column < names.size(); ++column) {
        bool numbers = false;
        bool repeated = false;
        for (qsizetype row = 1; row < firstRows.size(); ++row) {
            const QString value = firstRows[row].value(column);
            numbers = numbers || (!value.isEmpty() && isNumber(value));
            repeated = repeated || value == names[column];
        }
        if (numbers || !repeated)
            return true;
    }
    return false;
}
