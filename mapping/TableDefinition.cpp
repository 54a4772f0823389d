#include "mapping/TableDefinition.h"

#include "util/ResourceBundle.h"

#include <QFile>

#include <plist/plist.h>

#include <memory>

namespace {

struct PlistFree
{
    void operator()(void* node) const noexcept { plist_free(static_cast<plist_t>(node)); }
};
using PlistPointer = std::unique_ptr<void, PlistFree>;

PlistPointer parse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    plist_t root = nullptr;
#ifdef HERONDESK_PLIST_FROM_MEMORY_HAS_FORMAT
    plist_format_t format{};  // libplist 2.3 and later also report the format they found
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root, &format);
#else
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
#endif
    return PlistPointer(root);
}

// The strings of an array; a list with anything but strings in it counts as
// no list, since a column left out would shift every later one.
QStringList stringArray(plist_t dictionary, const char* key)
{
    const plist_t array = plist_dict_get_item(dictionary, key);
    if (!array || plist_get_node_type(array) != PLIST_ARRAY)
        return {};
    QStringList strings;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t index = 0; index < count; ++index) {
        const plist_t item = plist_array_get_item(array, index);
        if (plist_get_node_type(item) != PLIST_STRING)
            return {};
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        strings.append(QString::fromUtf8(text, qsizetype(length)));
    }
    return strings;
}

}  // namespace

TableDefinition TableDefinition::read(const QString& table)
{
    const QString path = ResourceBundle::pathForResource(table, QStringLiteral("plist"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const PlistPointer root = parse(file.readAll());
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return {};
    return {stringArray(root.get(), "Fields"), stringArray(root.get(), "Indexes")};
}
