/*
 * Takes the user through upgrading an opened database's schema. The version stored in the database
 * is checked first: a version the program cannot work with is refused with its reason, and a
 * current one returns at once. An older version gets a question. With a caller-supplied backup
 * function, the user may first save a backup to a file that UpgradeBackupPath proposes; then
 * TSchema::Upgrade runs. Every exit returns a TUpgradeResult, and each failure is shown with its
 * message first.
 */
#include "Upgrade.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Paths.h"
#include "data/Prompter.h"
#include "data/Schema.h"
#include "data/ZqLib.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString UpgradeBackupPath(TDatabase &db, int version)
{
    // On SQL Server the base is the catalog name. Otherwise it is the file name up to its last
    // extension, e.g. "plant.v2.db" gives "plant.v2".
    QString base
        = db.IsSqlServer() ? db.ConnectionValue(u"Initial Catalog"_s) : QFileInfo(db.DataSource()).completeBaseName();
    // only a proposal in the save dialog, but never a path of its own
    static const QRegularExpression unsafe(u"[^\\w.-]"_s, QRegularExpression::UseUnicodePropertiesOption);
    // Every character other than a word character, '.' or '-' becomes '_', e.g. "My DB/2" becomes
    // "My_DB_2".
    base.replace(unsafe, u"_"_s);
    // A name that ends up empty or starts with a dot gets DefaultBaseName in front, so the
    // proposed file is neither nameless nor hidden.
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(ZqPaths::DefaultBaseName);
    // The first arg fills %1 and %2; each chained arg then fills the lowest placeholder left. For
    // base "plant" and version 7 this gives "<data folder>/plant-v7-" followed by today's date as
    // yyyyMMdd and ".bak".
    return u"%1/%2-v%3-%4.bak"_s.arg(ZqPaths::DataFolder(), base)
        .arg(version)
        .arg(QDate::currentDate().toString(u"yyyyMMdd"_s));
}

TUpgradeResult OfferUpgrade(TDatabase &db, const TBackupFunction &backup)
{
    const int version = TSchema::Version(db);
    // A non-empty problem text means this version cannot be used; nothing is asked or changed.
    if (const QString problem = TSchema::VersionProblem(version); !problem.isEmpty()) {
        ShowInfo(u"无法使用该数据库:\r\n"_s + problem);
        return TUpgradeResult::Refused;
    }
    if (version == TSchema::CurrentVersion)
        return TUpgradeResult::UpToDate;

    const QString why = u"该数据库是旧版本的程序建立的 (版本 %1),需要升级到版本 %2 才能使用。\r\n"
                        u"升级之后,旧版本的程序将不能再打开它。\r\n\r\n"_s.arg(version)
                            .arg(TSchema::CurrentVersion);
    if (backup) {
        const Prompter::Answer answer = GPrompter().YesNoCancel(
            Prompter::Icon::Question,
            why + u"升级之前是否先备份数据库?\r\n是: 备份后升级; 否: 不备份,直接升级; 取消: 不升级。"_s);
        if (answer == Prompter::Answer::Cancel)
            return TUpgradeResult::Declined;
        // Only Yes leads to a backup. No falls through to the upgrade without one. A cancelled
        // save dialog counts as declined, and a failed backup returns before any schema step.
        if (answer == Prompter::Answer::Yes) {
            const QString file = GPrompter().SaveFile(u"备份数据库"_s, UpgradeBackupPath(db, version),
                                                      u"备份文件 (*.bak);;所有文件 (*)"_s);
            if (file.isEmpty())
                return TUpgradeResult::Declined;
            try {
                backup(db, file);
            } catch (const EZqError &e) {
                ShowInfo(u"备份失败,数据库没有升级:\r\n"_s + e.Message());
                return TUpgradeResult::Failed;
            }
        }
    } else if (!GPrompter().OkCancel(Prompter::Icon::Question, why + u"现在升级吗?"_s)) {
        return TUpgradeResult::Declined;
    }

    // Only EZqError is caught here; any other exception leaves OfferUpgrade.
    try {
        // another workstation may have taken the steps meanwhile: then there
        // is nothing left to do, and the database is current all the same
        TSchema::Upgrade(db);
    } catch (const EZqError &e) {
        ShowInfo(u"升级失败,数据库没有任何改动:\r\n"_s + e.Message());
        return TUpgradeResult::Failed;
    }
    ShowInfo(u"数据库已升级到版本 %1。"_s.arg(TSchema::CurrentVersion));
    return TUpgradeResult::Upgraded;
}
