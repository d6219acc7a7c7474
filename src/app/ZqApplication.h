#pragma once

#include <QApplication>
#include <functional>

// The application object. Every error that escapes an event handler ends up in
// notify, which hands it to the global exception handler (silent aborts are
// swallowed there).
class TZqApplication : public QApplication
{
    Q_OBJECT

public:
    TZqApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an error the way the global exception handler does. The class name
// is that of the object whose event raised it.
using ExceptionHandler = std::function<void(const QString &message, const QString &className)>;
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(const QString &message, const QString &className);

// Runs a command, reporting an error to the exception handler instead of
// letting it travel further; answers whether the command ran through.
bool RunCommand(const std::function<void()> &command, const QString &className = QString());
