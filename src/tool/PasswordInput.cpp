#include "PasswordInput.h"

#include <QStringDecoder>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tool {

namespace {

// The terminal's settings while echo is off, put back also when the typing
// is interrupted (Ctrl-C, a kill), so the shell is not left without echo.
struct termios g_saved;
volatile std::sig_atomic_t g_echoOff = 0;

void restoreAndRaise(int signal)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class TEchoOff
{
public:
    TEchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &g_saved) != 0)
            return;
        struct termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_int = std::signal(SIGINT, restoreAndRaise);
        m_term = std::signal(SIGTERM, restoreAndRaise);
        m_hup = std::signal(SIGHUP, restoreAndRaise);
        // TCSANOW: a line typed ahead is kept, not thrown away
        g_echoOff = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~TEchoOff()
    {
        if (g_echoOff)
            tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_echoOff = 0;
        std::signal(SIGINT, m_int);
        std::signal(SIGTERM, m_term);
        std::signal(SIGHUP, m_hup);
    }
    TEchoOff(const TEchoOff &) = delete;
    TEchoOff &operator=(const TEchoOff &) = delete;

private:
    void (*m_int)(int) = SIG_DFL;
    void (*m_term)(int) = SIG_DFL;
    void (*m_hup)(int) = SIG_DFL;
};

// One line of the standard input, the line end left out; false at its end
// before any character.
bool readLine(QByteArray &line)
{
    line.clear();
    bool any = false;
    for (int c; (c = std::getchar()) != EOF;) {
        any = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return any;
}

std::optional<QString> typed(Context &ctx, const QString &prompt)
{
    QByteArray line;
    {
        // echo off before the prompt: what is typed from then on is never shown
        TEchoOff quiet;
        *ctx.err << prompt;
        ctx.err->flush();
        readLine(line);
    }
    const std::optional<QString> text = DecodePassword(line);
    if (!text)
        *ctx.err << u"密码不是有效的 UTF-8 文字,没有做任何改动。\n"_s;
    return text;
}

} // namespace

bool TerminalInput()
{
    return isatty(STDIN_FILENO) == 1;
}

std::optional<QString> DecodePassword(const QByteArray &line)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(line);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> ReadPassword(Context &ctx, bool fromStdin, bool confirm)
{
    if (fromStdin) {
        QByteArray line;
        readLine(line);
        const std::optional<QString> text = DecodePassword(line);
        if (!text)
            *ctx.err << u"密码不是有效的 UTF-8 文字,没有做任何改动。\n"_s;
        return text;
    }
    const std::optional<QString> first = typed(ctx, u"密码: "_s);
    if (!first || !confirm)
        return first;
    const std::optional<QString> second = typed(ctx, u"再输入一次密码: "_s);
    if (!second)
        return std::nullopt;
    if (*first != *second) {
        *ctx.err << u"两次输入的密码不一样,没有做任何改动。\n"_s;
        return std::nullopt;
    }
    return first;
}

} // namespace Tool
