#pragma once

#include "transfer/Utf8Stream.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <memory>
#include <optional>

class RecordReader;

// What the user chose for an import: the file and how to read it, which values mean NULL,
// where the rows go and what to do with rows of the wrong length.
struct ImportOptions
{
    enum class Format { Csv, Json };
    enum class ColumnType { Detect, Integer, Real, Text };
    // A row with more or fewer fields than the columns: stop with its line, skip it (its
    // line is listed), or fit it (missing values are NULL, extra ones dropped).
    enum class BadRows { Stop, Skip, Fit };
    enum class Target { NewTable, ExistingByName, ExistingByPosition };

    QString path;
    Format format = Format::Csv;
    char separator = ',';
    char quote = '"';  // 0: none
    bool header = true;
    Utf8Stream::Encoding encoding = Utf8Stream::Encoding::Detect;
    std::optional<QByteArray> nullText;  // a value that means NULL; none by default
    QString table;
    Target target = Target::NewTable;
    BadRows badRows = BadRows::Stop;
    // The type of each column, in the file's order; Detect (or none given): decided by
    // reading the whole file.
    QList<ColumnType> types;
    // The file's columns, when a pass over the whole file has found them already: with a
    // type for each, the import reads the file only once.
    QStringList columns;

    // A reader of the file in its format.
    std::unique_ptr<RecordReader> makeReader() const;
    // Detect where a type is given for every column.
    bool typesDecided(qsizetype columns) const;
    static QString typeName(ColumnType type);
};
