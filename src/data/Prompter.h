#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Everything that asks the user something goes through here: message boxes,
// questions, the input box and the file dialogs. The program installs a
// window-based prompter; tests install a scripted one.
class Prompter
{
public:
    enum class Icon { Information, Warning, Error, Question, None };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    // A box with one OK button.
    virtual void Message(Icon icon, const QString &text, const QString &caption = QString()) = 0;
    // OK and Cancel; true for OK.
    virtual bool OkCancel(Icon icon, const QString &text, const QString &caption = QString()) = 0;
    // Yes and No; true for Yes.
    virtual bool YesNo(Icon icon, const QString &text, const QString &caption = QString()) = 0;
    // Yes, No and Cancel.
    virtual Answer YesNoCancel(Icon icon, const QString &text, const QString &caption = QString()) = 0;
    // The input box; no value when cancelled.
    virtual std::optional<QString> Input(const QString &caption, const QString &prompt,
                                         const QString &initial = QString())
        = 0;
    // File dialogs; an empty text when cancelled. The filter is in Qt's form
    // ("Excel 文件 (*.xlsx);;所有文件 (*)").
    virtual QString OpenFile(const QString &caption, const QString &dir = QString(), const QString &filter = QString())
        = 0;
    virtual QString SaveFile(const QString &caption, const QString &dir = QString(), const QString &filter = QString())
        = 0;
    virtual QString PickFolder(const QString &caption, const QString &dir = QString()) = 0;
};

// The prompter in use. Without one installed, a prompter that writes messages
// to the error output and answers every question negatively is used, so a
// command-line program never hangs on a question.
Prompter &GPrompter();
// Installs a prompter (not owned); nullptr restores the console prompter.
void SetPrompter(Prompter *p);
