#pragma once

#include <QMetaType>
#include <QString>

// One row of the Account table. The properties are its columns in table
// order; a fresh record holds 0 in every number and no text at all.
class AccountSchema
{
    Q_GADGET
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(int CompanyID MEMBER CompanyID)
    Q_PROPERTY(int ParentID MEMBER ParentID)
    Q_PROPERTY(int AccountGroupID MEMBER AccountGroupID)
    Q_PROPERTY(int IsEnabled MEMBER IsEnabled)
    Q_PROPERTY(QString Account MEMBER Account)
    Q_PROPERTY(QString Pwd MEMBER Pwd)
    Q_PROPERTY(QString SurName MEMBER SurName)
    Q_PROPERTY(QString GivenName MEMBER GivenName)
    Q_PROPERTY(int Gender MEMBER Gender)
    Q_PROPERTY(QString Tel MEMBER Tel)
    Q_PROPERTY(QString Mobile MEMBER Mobile)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString MSN MEMBER MSN)
    Q_PROPERTY(QString QQ MEMBER QQ)
    Q_PROPERTY(QString Memo MEMBER Memo)
    Q_PROPERTY(QString CreateTime MEMBER CreateTime)
    Q_PROPERTY(int CreateAccountID MEMBER CreateAccountID)
    Q_PROPERTY(QString UpdateTime MEMBER UpdateTime)
    Q_PROPERTY(int UpdateAccountID MEMBER UpdateAccountID)
    Q_PROPERTY(QString LastLoginTime MEMBER LastLoginTime)

public:
    int ID = 0;  // assigned by the database
    int CompanyID = 0;
    int ParentID = 0;
    int AccountGroupID = 0;
    int IsEnabled = 0;
    QString Account;  // the login name
    QString Pwd;
    QString SurName;
    QString GivenName;
    int Gender = 0;
    QString Tel;
    QString Mobile;
    QString Email;
    QString MSN;
    QString QQ;
    QString Memo;
    QString CreateTime;
    int CreateAccountID = 0;
    QString UpdateTime;
    int UpdateAccountID = 0;
    QString LastLoginTime;

    // Fills in the default super-user account "root"; the key is left alone.
    AccountSchema& setRoot();
    bool isRoot() const;
    bool isAdmin() const;
    QString getFullName() const;
};
