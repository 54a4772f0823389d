#pragma once

#include <QString>

class QWidget;

// Help › About Herondesk: the version of this build, the versions of SQLite and Qt that the
// program runs with (not those it was built against), and the licence.
class AboutBox final
{
public:
    AboutBox() = delete;

    static QString text();
    static void show(QWidget* parent);
};
