#pragma once

#include "data/Prompter.h"
#include "proj/Upgrade.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

class TDatabase;

// The commands of chengheng-tool. Each answers the process's exit code:
// 0 done, 1 failed, 2 wrong use.
namespace Tool {

struct Context
{
    QStringList args; // the command's own arguments
    QString connection; // the chosen database's connection string; empty until the data folder's is chosen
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

// Shows what core code shows in a box as one line (to the function given),
// and answers every question negatively: no one is there to answer.
class LinePrompter final : public Prompter
{
public:
    explicit LinePrompter(std::function<void(const QString &)> sink);
    void Message(Icon icon, const QString &text, const QString &caption) override;
    bool OkCancel(Icon icon, const QString &text, const QString &caption) override;
    bool YesNo(Icon icon, const QString &text, const QString &caption) override;
    Answer YesNoCancel(Icon icon, const QString &text, const QString &caption) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, const QString &initial) override;
    QString OpenFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString PickFolder(const QString &caption, const QString &dir) override;

private:
    void say(const QString &text);
    std::function<void(const QString &)> m_sink;
};

// A message in one line: its line breaks become spaces. Every refusal of
// the tool is one line on the error output, read line by line by scripts.
QString OneLine(QString text);

// Chooses the data folder (--home, else $CHENGHENG_HOME, else the default),
// creating it, and without --sqlite or --connection the database the program
// opens for it (cfg.ini: its default database, a file, a server or the
// remote configuration service), named in the first line of the output. A
// command calls it once its own arguments are known to be right, so help and
// wrong use create nothing; with chooseDatabase false only the folder is
// chosen.
// Thrown by OpenDataFolder once it has said why the data folder or its
// connection settings cannot be used; the command ends with exit code 1.
struct DataFolderRefused
{
};
void OpenDataFolder(Context &ctx, bool chooseDatabase = true);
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
