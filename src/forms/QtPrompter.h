#pragma once

#include "data/Prompter.h"

// The prompter of the program: Qt message boxes, input box and file dialogs,
// parented to the active window.
class QtPrompter : public Prompter
{
public:
    void Message(Icon icon, const QString &text, const QString &caption) override;
    bool OkCancel(Icon icon, const QString &text, const QString &caption) override;
    bool YesNo(Icon icon, const QString &text, const QString &caption) override;
    Answer YesNoCancel(Icon icon, const QString &text, const QString &caption) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, const QString &initial) override;
    QString OpenFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString PickFolder(const QString &caption, const QString &dir) override;
};
