#pragma once

#include "forms/BaseForms.h"

#include <QStringList>

class QLabel;
class QTextBrowser;

// "关于": the program's name and version, when it was built, the database
// in use (never its password) and the libraries it carries with their
// licences; "用户信息" shows the company information, read-only.
class TAboutFrm : public TAInfoDlgFrm
{
    Q_OBJECT

public:
    explicit TAboutFrm(QWidget *parent = nullptr);

    QLabel *lblTitle1;
    QLabel *lblVersion1;
    QLabel *lblBuildDate1;
    QLabel *lblDatabase1;
    QTextBrowser *memLibraries1;
    QPushButton *btnUserInfo1;

    // The build date as yyyy-MM-dd.
    static QString BuildDate();
    // The database of GDatabase: engine, where it is, which database and as
    // whom; empty when none is open.
    static QString DatabaseText();
    // The libraries the program is built with, one per line with its licence.
    static QStringList Libraries();
};

// The help menu's command.
void ShowAbout();
