#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of chengheng-tool. Each answers the process's exit code:
// 0 done, 1 failed, 2 wrong use.
namespace Tool {

struct Context
{
    QStringList args; // the command's own arguments
    QString connection; // the chosen database's connection string
    bool sqliteFile = false;
    QTextStream *out;
    QTextStream *err;
};

int InitDb(Context &ctx);
int DemoData(Context &ctx);
int Operator(Context &ctx);
int Export(Context &ctx);
int Config(Context &ctx);
int Usage(QTextStream &out);

// Removes "--name VALUE" (or "--name=VALUE") from the arguments; answers the
// value, or an empty text.
QString TakeOption(QStringList &args, const QString &name);

} // namespace Tool
