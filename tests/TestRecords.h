#pragma once

#include <QMetaType>
#include <QString>

// A record of the fixture table Item (Fields: ID, Name, Price, Qty).
struct Item
{
    Q_GADGET
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(double Price MEMBER Price)
    Q_PROPERTY(int Qty MEMBER Qty)

public:
    int ID = 0;
    QString Name;
    double Price = 0;
    int Qty = 0;
};

// A record with a field that no column kind fits.
struct WideRecord
{
    Q_GADGET
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint64 Big MEMBER Big)

public:
    int ID = 0;
    QString Name;
    qint64 Big = 0;
};
