#pragma once

#include "db/DatabaseFile.h"
#include "db/ReadOnlyOpen.h"

#include <QByteArray>
#include <QIcon>
#include <QString>

#include <optional>

// Keys of a navigation entry's stored record (and of its map form).
extern const QString kIconKey;   // "icon"
extern const QString kNameKey;   // "name"
extern const QString kFilePath;  // "path": holds the bookmark bytes, not a path
extern const QString kReadOnlyKey;  // "readOnly": opened read-only at the user's wish
extern const QString kAddressKey;   // "address": a database reached over the network

// One entry of the navigation list: an opened database file, or a database reached over the
// network (a dqlite cluster's), which is no file: nothing looks for it on disk.
struct NaviItem
{
    QIcon icon;
    QString name;         // the display name, unique in the list
    QByteArray bookmark;  // null when no bookmark could be made
    // What is at the bookmarked path, looked at when the entry is first shown and again when
    // it is selected or its file fails; absent until then.
    mutable std::optional<DatabaseFile::State> state;
    bool readOnly = false;  // the user asked for the file to be opened read-only
    // Why the file is open read-only, once it has been opened (None: read and write).
    ReadOnlyOpen::Reason openedReadOnly = ReadOnlyOpen::Reason::None;
    QString address = QString();  // the network database's address (dqlite://...); empty for a file

    bool isRemote() const { return !address.isEmpty(); }
};
