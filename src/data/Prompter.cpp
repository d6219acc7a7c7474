/*
 * A console fallback prompter writes each text to the error output and answers every question with
 * its negative or cancelling choice. GPrompter answers the prompter installed by SetPrompter, and
 * the fallback while none is installed; the installed pointer is held without ownership.
 */
#include "Prompter.h"

#include <cstdio>

namespace {

class ConsolePrompter final : public Prompter
{
public:
    void Message(Icon, const QString &text, const QString &) override { print(text); }
    bool OkCancel(Icon, const QString &text, const QString &) override
    {
        print(text);
        // false means Cancel here and No in YesNo; captions and icons are ignored.
        return false;
    }
    bool YesNo(Icon, const QString &text, const QString &) override
    {
        print(text);
        return false;
    }
    Answer YesNoCancel(Icon, const QString &text, const QString &) override
    {
        print(text);
        return Answer::Cancel;
    }
    std::optional<QString> Input(const QString &, const QString &prompt, const QString &) override
    {
        print(prompt);
        return std::nullopt;
    }
    // The file dialogs answer an empty text, as if cancelled, and print nothing.
    QString OpenFile(const QString &, const QString &, const QString &) override { return QString(); }
    QString SaveFile(const QString &, const QString &, const QString &) override { return QString(); }
    QString PickFolder(const QString &, const QString &) override { return QString(); }

private:
    static void print(const QString &text)
    {
        // Trimmed so a message ending in a newline is not followed by a blank line.
        const QByteArray b = text.trimmed().toUtf8();
        std::fprintf(stderr, "%s\n", b.constData());
    }
};

ConsolePrompter g_console;
Prompter *g_prompter = nullptr;

} // namespace

Prompter &GPrompter()
{
    return g_prompter ? *g_prompter : g_console;
}

void SetPrompter(Prompter *p)
{
    g_prompter = p;
}
