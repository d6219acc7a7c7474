// chengheng-tool backup and restore: the whole database into a backup file
// and back, as the program's "备份与恢复" does.

#include "ToolCommands.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "proj/Backup.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Tool {

namespace {

// The one file argument; a missing or empty one, or more, is wrong use.
bool fileArgument(Context &ctx, QString &file)
{
    if (ctx.args.size() != 1 || ctx.args.front().trimmed().isEmpty() || ctx.args.front().startsWith(u"--"_s))
        return false;
    file = QFileInfo(ctx.args.front()).absoluteFilePath();
    return true;
}

} // namespace

int Backup(Context &ctx)
{
    QString file;
    if (!fileArgument(ctx, file))
        return Usage(*ctx.err);
    OpenDataFolder(ctx);
    TDatabase db;
    if (!ConnectOurs(ctx, db))
        return 1;
    try {
        BackupDatabase(db, file);
    } catch (const EZqError &e) {
        *ctx.err << u"备份失败: "_s << OneLine(e.Message()) << u'\n';
        return 1;
    }
    *ctx.out << u"已备份到 %1。\n"_s.arg(file);
    return 0;
}

int Restore(Context &ctx)
{
    QString file;
    if (!fileArgument(ctx, file))
        return Usage(*ctx.err);
    OpenDataFolder(ctx);
    TDatabase db;
    if (!ConnectOurs(ctx, db))
        return 1;
    try {
        RestoreDatabase(db, file);
    } catch (const EZqError &e) {
        *ctx.err << u"恢复失败: "_s << OneLine(e.Message()) << u'\n';
        return 1;
    }
    *ctx.out << u"已从 %1 恢复数据库。\n"_s.arg(file);
    return 0;
}

} // namespace Tool
