#pragma once

#include <QList>
#include <QString>

// What is kept of one SQL tab besides its text: its title, where its text came from, and
// where its cursor and scroll bar were.
struct TabState
{
    QString id;      // names the tab's text file; never reused
    QString title;   // "SQL 3", a name given, or the .sql file's name
    bool named = false;  // renamed, or tied to a file: a new number does not replace the title
    QString sqlFile;     // the .sql file it was opened from or saved to; empty: none
    int cursor = 0;
    int anchor = 0;
    int scroll = 0;
};

// The tabs of one file, in their order, and which one is current.
struct FileTabs
{
    QString file;
    QList<TabState> tabs;
    int current = 0;
    QString table;  // the table shown when the file was left
};
