#include "Command.h"

#include "data/Errors.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

ExceptionHandler g_handler;

// Before the shared module exists an error ends the start-up (see main).
void fallbackHandler(const QString &message, const QString &)
{
    const QByteArray b = message.toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
}

} // namespace

void SetExceptionHandler(ExceptionHandler handler)
{
    g_handler = std::move(handler);
}

void HandleException(const QString &message, const QString &className)
{
    if (g_handler)
        g_handler(message, className);
    else
        fallbackHandler(message, className);
}

bool RunCommand(const std::function<void()> &command, const QString &className)
{
    try {
        command();
        return true;
    } catch (const EAbort &) {
    } catch (const EZqError &e) {
        HandleException(e.Message(), className);
    } catch (const std::exception &e) {
        HandleException(QString::fromUtf8(e.what()), className);
    } catch (...) {
        HandleException(u"未知的错误"_s, className);
    }
    return false;
}
