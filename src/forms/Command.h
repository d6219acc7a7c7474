#pragma once

#include <QString>
#include <functional>

// Errors that a command raises go to one handler: the start-up installs the
// global exception box; before that they are written to the error stream.
// The class name is that of the object whose command raised the error.
using ExceptionHandler = std::function<void(const QString &message, const QString &className)>;
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(const QString &message, const QString &className);

// Runs a command, reporting an error to the exception handler instead of
// letting it travel further (a silent abort is swallowed); answers whether
// the command ran through.
bool RunCommand(const std::function<void()> &command, const QString &className = QString());
