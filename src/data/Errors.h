#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of the system's own errors. The message is kept as QString (shown to the
// user as it is) and as UTF-8 for what().
class EZqError : public std::exception
{
public:
    explicit EZqError(const QString &message)
        : m_message(message)
        , m_utf8(message.toUtf8())
    { }
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A statement or connection failed. The message is the engine's message, a line
// break and the statement text.
class EDatabaseError : public EZqError
{
public:
    using EZqError::EZqError;
};

// The database stayed locked by another workstation for longer than the wait
// (or two workstations' changes ran into each other). The message is one
// clear sentence for the user; the engine's text and the statement are kept
// apart in Detail, for a report, never shown.
class EDatabaseBusy : public EDatabaseError
{
public:
    EDatabaseBusy(const QString &message, const QString &detail)
        : EDatabaseError(message)
        , m_detail(detail)
    { }
    const QString &Detail() const { return m_detail; }

private:
    QString m_detail;
};

// A command was abandoned after its own message (a failed rights check, a
// cancelled question). The command wrapper and the application's exception
// handler swallow it without a further box.
class EAbort : public EZqError
{
public:
    EAbort()
        : EZqError(QString())
    { }
    using EZqError::EZqError;
};
