#pragma once

#include <QString>

#include <optional>

class QWidget;

// The questions the application puts to the user: the open dialog, alerts and
// confirmations. The program answers them with real dialogs; tests script them.
class Prompter
{
public:
    virtual ~Prompter();

    // The file the user picked, or nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseFile(QWidget* parent) = 0;
    // An informational alert with a single button.
    virtual void inform(QWidget* parent, const QString& message, const QString& details) = 0;
    // True when the user pressed the default button.
    virtual bool confirm(QWidget* parent, const QString& message, const QString& details, const QString& acceptText,
                         const QString& rejectText) = 0;
};
