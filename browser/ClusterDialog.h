#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks where a dqlite cluster's database is: host:port of any of its nodes (comma-separated)
// and the database's name. OK (accept()) takes only an address that can be read; otherwise
// the dialog stays open and says what is wrong.
class ClusterDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ClusterDialog(QWidget* parent);

    // dqlite://host:port[,host:port...]/name, as the fields give it.
    QString address() const;
    void accept() override;

private:
    QLineEdit* m_servers;
    QLineEdit* m_database;
    QLabel* m_problem;
};
