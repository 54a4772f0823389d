#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;

// The Table pop-up: the tables of the open file, then its views after a separator, and the
// one chosen. Without a pop-up it still keeps the name chosen.
class TablePicker final : public QObject
{
    Q_OBJECT

public:
    explicit TablePicker(QObject* parent = nullptr);
    ~TablePicker() override;

    QComboBox* popUp() const;
    void setPopUp(QComboBox* popUp);

    // Lists the tables, then the views after a separator. The chosen name stays chosen when
    // it is listed again; otherwise the first is. Returns whether the chosen name changed.
    // `preferred` is chosen when no name was chosen before (a file shown anew) and it is listed.
    bool showNames(const QStringList& tables, const QStringList& views, const QString& preferred = QString());
    QString selected() const;  // empty when there is none
    bool hasSelection() const;
    void clear();
    // The tables listed last (no views).
    QStringList tables() const;

private:
    QPointer<QComboBox> m_popUp;
    QString m_selected;  // the name chosen, also without a pop-up
    QStringList m_tables;
};
