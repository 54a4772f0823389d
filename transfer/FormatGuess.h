#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Guesses how a delimited text file is written from its first lines: the separator, and
// whether the first row names the columns.
class FormatGuess final
{
public:
    FormatGuess() = delete;

    // How many bytes of the file the guesses look at.
    static constexpr qint64 kSampleBytes = 64 * 1024;

    // The first bytes of a file (at most kSampleBytes).
    static QByteArray firstBytes(const QString& path);
    // Of comma, semicolon, tab and pipe, the one found the same number of times (and most
    // often) on each of the first lines, outside quotes; a comma when none is.
    static char separator(const QByteArray& firstBytes, char quote = '"');
    // The first row names the columns when each of its values is a non-empty text that is
    // no number and, below it, some column holds numbers or its first value comes again
    // nowhere in its column.
    static bool hasHeader(const QList<QStringList>& firstRows);
};
