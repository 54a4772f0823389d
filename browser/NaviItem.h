#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

// Keys of a navigation entry's stored record (and of its map form).
extern const QString kIconKey;   // "icon"
extern const QString kNameKey;   // "name"
extern const QString kFilePath;  // "path": holds the bookmark bytes, not a path

// One entry of the navigation list: an opened database file.
struct NaviItem
{
    QIcon icon;
    QString name;         // the display name, unique in the list
    QByteArray bookmark;  // null when no bookmark could be made
};
