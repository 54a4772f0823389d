#include "transfer/ImportOptions.h"

#include "transfer/CsvReader.h"
#include "transfer/JsonReader.h"

#include <algorithm>

std::unique_ptr<RecordReader> ImportOptions::makeReader() const
{
    if (format == Format::Json)
        return std::make_unique<JsonReader>(path, encoding);
    return std::make_unique<CsvReader>(path, encoding, separator, quote);
}

bool ImportOptions::typesDecided(qsizetype columns) const
{
    return types.size() >= columns &&
           std::none_of(types.begin(), types.begin() + columns, [](ColumnType type) { return type == ColumnType::Detect; });
}

QString ImportOptions::typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Detect:
    case ColumnType::Text:
        break;
    }
    return QStringLiteral("TEXT");
}
