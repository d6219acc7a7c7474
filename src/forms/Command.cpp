#include "Command.h"

#include "data/Errors.h"
#include "data/ZqLib.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

ExceptionHandler g_handler;

// Before the shared module exists an error ends the start-up (see main).
void fallbackHandler(const QString &message, const QString &)
{
    const QByteArray b = message.toUtf8();
    std::fprintf(stderr, "%s\n", b.constData());
}

enum class TOutcome { Done, Aborted, Failed };

// Runs the work; an error's message is kept in message.
TOutcome runCaught(const std::function<void()> &work, QString &message)
{
    try {
        work();
        return TOutcome::Done;
    } catch (const EAbort &) {
        return TOutcome::Aborted;
    } catch (const EDatabaseBusy &e) {
        // another workstation's lock is no fault of the program: said
        // plainly, without the offer of a defect report
        ShowInfo(e.Message());
        return TOutcome::Aborted;
    } catch (const EZqError &e) {
        message = e.Message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = u"未知的错误"_s;
    }
    return TOutcome::Failed;
}

// A command that runs, with the window it belongs to and the first error of
// the work it took in (see RunReaction).
struct TRunning
{
    QPointer<QWidget> Window;
    bool Failed = false;
    QString Message;
};

// The commands running, the innermost last: a command may open a modal
// dialog whose own commands run meanwhile.
std::vector<TRunning *> g_running;

TRunning *runningOf(const QWidget *window)
{
    if (!window)
        return nullptr;
    for (auto it = g_running.rbegin(); it != g_running.rend(); ++it)
        if ((*it)->Window == window)
            return *it;
    return nullptr;
}

QWidget *windowOf(QWidget *owner)
{
    return owner ? owner->window() : nullptr;
}

QString classNameOf(const QWidget *window)
{
    return window ? QString::fromLatin1(window->metaObject()->className()) : QString();
}

} // namespace

void SetExceptionHandler(ExceptionHandler handler)
{
    g_handler = std::move(handler);
}

void HandleException(const QString &message, const QString &className)
{
    if (!g_handler) {
        fallbackHandler(message, className);
        return;
    }
    // the box is the last stop: an error of its own must not get loose
    try {
        g_handler(message, className);
    } catch (...) {
        fallbackHandler(message, className);
    }
}

bool RunCommand(const std::function<void()> &command, const QString &className)
{
    QString message;
    const TOutcome outcome = runCaught(command, message);
    if (outcome == TOutcome::Failed)
        HandleException(message, className);
    return outcome == TOutcome::Done;
}

bool RunCommand(QWidget *owner, const std::function<void()> &command)
{
    QWidget *window = windowOf(owner);
    if (!window)
        return RunCommand(command, QString());
    if (runningOf(window)) {
        QApplication::beep();
        return false;
    }
    const QString className = classNameOf(window);
    TRunning running { window, false, QString() };
    g_running.push_back(&running);
    QString message;
    const TOutcome outcome = runCaught(command, message);
    // the window is free again before the box shows
    std::erase(g_running, &running);
    if (outcome == TOutcome::Failed)
        HandleException(message, className);
    else if (running.Failed)
        HandleException(running.Message, className);
    return outcome == TOutcome::Done && !running.Failed;
}

bool RunReaction(QWidget *owner, const std::function<void()> &reaction)
{
    TRunning *running = runningOf(windowOf(owner));
    if (!running)
        return RunCommand(owner, reaction);
    QString message;
    const TOutcome outcome = runCaught(reaction, message);
    if (outcome == TOutcome::Failed && !running->Failed) {
        running->Failed = true;
        running->Message = message;
    }
    return outcome == TOutcome::Done;
}

bool CommandRunning(const QWidget *widget)
{
    return runningOf(widget ? widget->window() : nullptr) != nullptr;
}
