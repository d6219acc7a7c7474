#pragma once

#include "ToolCommands.h"

#include <QByteArray>
#include <QString>
#include <optional>

// How the tool takes a password: never from its arguments (every user of the
// machine sees those in the process list), but typed on the terminal without
// echo, or as the first line of the standard input (--password-stdin).
namespace Tool {

inline const QString PasswordArgumentMessage
    = QStringLiteral("密码不能写在命令行上(本机的其他用户用 ps 就能看到)。请不带密码运行,在终端上输入(不回显);"
                     "或用 --password-stdin 从标准输入读取。");

// True when the standard input is a terminal a password can be typed on.
bool TerminalInput();

// The password typed on the terminal (twice when confirm is set) or the first
// line of the standard input. Answers nothing, after a message on the error
// stream, when the two typed passwords differ or the text is not valid UTF-8.
std::optional<QString> ReadPassword(Context &ctx, bool fromStdin, bool confirm);

// The text of one line of input without its line end; nothing when the bytes
// are not valid UTF-8 (such a password would be stored as replacement
// characters and could never be typed again).
std::optional<QString> DecodePassword(const QByteArray &line);

} // namespace Tool
