#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

// Errors that a command raises go to one handler: the start-up installs the
// global exception box; before that they are written to the error stream.
// The class name is that of the object whose command raised the error.
using ExceptionHandler = std::function<void(const QString &message, const QString &className)>;
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(const QString &message, const QString &className);

// Runs a piece of work outside any window (the start-up), reporting an error
// to the exception handler instead of letting it travel further (a silent
// abort is swallowed); answers whether it ran through.
bool RunCommand(const std::function<void()> &command, const QString &className = QString());

// Every user command of a window (a button, an action, a menu item, a double
// click, a key) runs through here, so that no exception unwinds through Qt's
// signal code and no command starts inside another.
//
// The window is owner->window(). While a command of that window runs, a
// second one is refused (a beep, nothing else); commands of other windows,
// such as the modal dialog the first one opened, run as usual. An error is
// reported once, with the window's class name, through the exception
// handler; a silent abort ends the command quietly. Answers whether the
// command ran through without an error.
bool RunCommand(QWidget *owner, const std::function<void()> &command);

// Work that follows a change of a window's state: a new current row or tree
// node, a new tab, an edited text. The change may come from the user, then
// the work is a command of its own; or from a command of the same window
// (which set the current node itself), then the work is part of that command:
// it runs at once, and an error it raises is reported once when that command
// ends, which goes on meanwhile. Answers whether the work ran through.
bool RunReaction(QWidget *owner, const std::function<void()> &reaction);

// Whether a command of the window that holds the widget is running.
bool CommandRunning(const QWidget *widget);

namespace CommandDetail {

// Calls the handler with the signal's arguments, or with none when it takes
// none; a member function is called on the owner.
template<class Owner, class Handler, class... Args> void call(Owner *owner, Handler &handler, Args &&...args)
{
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<Handler &, Owner *, Args...>)
            std::invoke(handler, owner, std::forward<Args>(args)...);
        else
            std::invoke(handler, owner);
    } else {
        if constexpr (std::is_invocable_v<Handler &, Args...>)
            std::invoke(handler, std::forward<Args>(args)...);
        else
            std::invoke(handler);
    }
}

template<class Owner> void check()
{
    static_assert(std::is_base_of_v<QWidget, Owner>, "a command belongs to a widget and its window");
}

} // namespace CommandDetail

// Connects a signal to a command of the owner's window in one line:
//
//     ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TOperatorsFrm::btnDelete1Click);
//     ConnectCommand(action, &QAction::triggered, this, [this] { deleteEquipment(); });
//
// The handler is a member function of the owner or a callable; it receives
// the signal's arguments when it takes all of them, else none. The
// connection ends with the owner.
template<class Sender, class Signal, class Owner, class Handler>
QMetaObject::Connection ConnectCommand(Sender *sender, Signal signal, Owner *owner, Handler handler)
{
    CommandDetail::check<Owner>();
    return QObject::connect(sender, signal, owner,
                            [owner, handler = std::move(handler)](auto &&...args) mutable -> void {
                                RunCommand(owner, [&] { CommandDetail::call(owner, handler, args...); });
                            });
}

// Connects a signal to work that follows a change of the owner's window (see
// RunReaction), in the same way.
template<class Sender, class Signal, class Owner, class Handler>
QMetaObject::Connection ConnectReaction(Sender *sender, Signal signal, Owner *owner, Handler handler)
{
    CommandDetail::check<Owner>();
    return QObject::connect(sender, signal, owner,
                            [owner, handler = std::move(handler)](auto &&...args) mutable -> void {
                                RunReaction(owner, [&] { CommandDetail::call(owner, handler, args...); });
                            });
}
