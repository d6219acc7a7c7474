#pragma once

#include "proj/Upgrade.h"

#include <QStringList>
#include <QTextStream>
#include <optional>

class TDatabase;

// The commands of chengheng-tool. Each answers the process's exit code:
// 0 done, 1 failed, 2 wrong use.
namespace Tool {

struct Context
{
    QStringList args; // the command's own arguments
    QString connection; // the chosen database's connection string, empty for the default one
    QString home; // --home, empty when not given
    bool sqliteFile = false;
    QTextStream *out;
    QTextStream *err;
};

int InitDb(Context &ctx);
int DemoData(Context &ctx);
int Operator(Context &ctx);
int Export(Context &ctx);
int Config(Context &ctx);
int Print(Context &ctx);
int Import(Context &ctx);
int Upgrade(Context &ctx);
int Backup(Context &ctx);
int Restore(Context &ctx);
int Usage(QTextStream &out);

// Removes "--name VALUE" (or "--name=VALUE") from the arguments; answers the
// value, or an empty text.
QString TakeOption(QStringList &args, const QString &name);
// The same, but tells an option given with an empty value from one not given.
std::optional<QString> TakeGivenOption(QStringList &args, const QString &name);

// Chooses the data folder (--home, else $CHENGHENG_HOME, else the default),
// creating it, and without --sqlite or --connection its default database. A
// command calls it once its own arguments are known to be right, so help and
// wrong use create nothing.
// Thrown by OpenDataFolder once it has said why the data folder cannot be
// used; the command ends with exit code 1.
struct DataFolderRefused
{
};
void OpenDataFolder(Context &ctx);
// Connects to the chosen database and makes sure it is one of the system's;
// otherwise says which database was refused, in one line, and answers false.
bool ConnectOurs(Context &ctx, TDatabase &db);
// Makes the operator with the login the logged-in one, so that what follows
// sees what he may see (his masks and limits); says so and answers false
// when there is none.
bool ActAs(Context &ctx, const QString &loginId);

// The backup "upgrade --backup FILE" makes before the steps: the database
// copied into a file as the backup command makes it. Empty while the program
// has no such backup; "--backup" is then refused and nothing changes.
TBackupFunction UpgradeBackup();

} // namespace Tool
