/*
 * Builds the about dialog in code inside the ClientArea of TAInfoDlgFrm. A column of labels shows
 * the title, version, build date and database, and a text browser below lists the libraries. The
 * three static helpers supply those texts from globals, compiler macros and qVersion only, so they
 * can be used without a dialog. The user-information button goes into the base dialog's existing
 * button row, found as the row holding CloseBtn1. ShowAbout runs the dialog modally over the main
 * form.
 */
#include "AboutFrm.h"

#include "CompanyInfoFrm.h"
#include "data/Database.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "proj/Company.h"
#include "proj/ZqProj.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAboutFrm::TAboutFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
{
    setObjectName(u"AboutFrm"_s);
    setWindowTitle(u"关于 "_s + ZqProj::AppTitle);
    resize(520, 420);
    auto *column = new QVBoxLayout(ClientArea);
    column->setContentsMargins(0, 0, 0, 0);
    lblTitle1 = new QLabel(ZqProj::AppTitle, ClientArea);
    lblTitle1->setObjectName(u"lblTitle1"_s);
    QFont big = lblTitle1->font();
    big.setBold(true);
    // Scaled by 1.5 with setPointSizeF so fractional sizes survive, e.g. 9pt becomes 13.5pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    lblTitle1->setFont(big);
    lblVersion1
        = new QLabel(u"版本: %1 (%2)"_s.arg(ZqProj::VersionText, QStringLiteral(CHENGHENG_VERSION)), ClientArea);
    lblVersion1->setObjectName(u"lblVersion1"_s);
    lblBuildDate1 = new QLabel(u"编译日期: "_s + BuildDate(), ClientArea);
    lblBuildDate1->setObjectName(u"lblBuildDate1"_s);
    const QString database = DatabaseText();
    lblDatabase1 = new QLabel(u"数据库: "_s + (database.isEmpty() ? u"未连接"_s : database), ClientArea);
    lblDatabase1->setObjectName(u"lblDatabase1"_s);
    lblDatabase1->setWordWrap(true);
    // The connection text can be selected with the mouse, so it can be copied.
    lblDatabase1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memLibraries1 = new QTextBrowser(ClientArea);
    memLibraries1->setObjectName(u"memLibraries1"_s);
    memLibraries1->setPlainText(u"本程序使用了以下软件库:\n"_s + Libraries().join(u'\n'));
    for (QLabel *label : { lblTitle1, lblVersion1, lblBuildDate1, lblDatabase1 })
        column->addWidget(label);
    // Stretch factor 1 gives the library list all spare height; the labels keep their natural
    // size.
    column->addWidget(memLibraries1, 1);

    btnUserInfo1 = new QPushButton(u"用户信息"_s, this);
    btnUserInfo1->setObjectName(u"btnUserInfo1"_s);
    // in the row of Close and Help, at its left
    QLayout *outer = layout();
    // Searches the base layout for the box layout holding CloseBtn1. If no such row exists, the
    // button stays a child of the dialog but sits in no layout.
    for (int i = 0; i < outer->count(); ++i) {
        auto *row = qobject_cast<QBoxLayout *>(outer->itemAt(i)->layout());
        if (row && row->indexOf(CloseBtn1) >= 0) {
            row->insertWidget(0, btnUserInfo1);
            break;
        }
    }
    // GCompany is null before InitProjUnit and after DoneProjUnit; then the click does nothing.
    // The company is shown read-only.
    ConnectCommand(btnUserInfo1, &QPushButton::clicked, this, [] {
        if (GCompany)
            EditCompany(*GCompany, true);
    });
}

QString TAboutFrm::BuildDate()
{
    // __DATE__ reads "Mmm dd yyyy", the day padded with a space
    const QDate date = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), u"MMM d yyyy"_s);
    // If parsing fails, the raw macro text is shown instead.
    return date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : QString::fromLatin1(__DATE__);
}

QString TAboutFrm::DatabaseText()
{
    // Null or disconnected gives an empty text, which the constructor shows as not connected.
    if (!GDatabase || !GDatabase->Connected())
        return QString();
    // Every database that is not IsSqlServer is shown as SQLite, with DataSource as its file.
    if (!GDatabase->IsSqlServer())
        return u"SQLite, 文件 %1"_s.arg(GDatabase->DataSource());
    // Port is appended only when the connection names one, e.g. "db01" and "5433" give
    // "db01:5433".
    QString server = GDatabase->DataSource();
    const QString port = GDatabase->ConnectionValue(u"Port"_s);
    if (!port.isEmpty())
        server += u':' + port;
    QString text = u"PostgreSQL, 服务器 %1, 数据库 %2"_s.arg(server, GDatabase->ConnectionValue(u"Initial Catalog"_s));
    // Only the user name is read from the connection; no password value is read.
    const QString user = GDatabase->ConnectionValue(u"User ID"_s);
    if (!user.isEmpty())
        text += u", 用户 "_s + user;
    return text;
}

QStringList TAboutFrm::Libraries()
{
    // A fixed list; only the Qt version is read at run time.
    return {
        u"Qt %1 (Core, Gui, Widgets, Sql, Network) - GNU LGPL 3"_s.arg(QString::fromLatin1(qVersion())),
        u"SQLite - 公有领域 (public domain)"_s,
        u"libpq (PostgreSQL 客户端库) - PostgreSQL License"_s,
        u"libsodium - ISC License"_s,
        u"libxlsxwriter - BSD 2-Clause License"_s,
        u"minizip, zlib (libxlsxwriter 使用) - zlib License"_s,
        u"OpenSSL libcrypto (libpq、libxlsxwriter 使用) - Apache License 2.0"_s,
    };
}

void ShowAbout()
{
    TAboutFrm dialog(ZqMainForm());
    ExecModal(&dialog);
}
