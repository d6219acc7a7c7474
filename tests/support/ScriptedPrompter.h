#pragma once

#include "data/Prompter.h"

#include <QList>
#include <deque>

// A prompter for tests: records every box and answers questions from a queue.
// A question with no queued answer fails the test loudly (std::logic_error).
class ScriptedPrompter : public Prompter
{
public:
    enum class Kind { Message, OkCancel, YesNo, YesNoCancel, Input, OpenFile, SaveFile, PickFolder };
    struct Entry
    {
        Kind kind;
        Icon icon;
        QString text;
        QString caption;
    };

    ScriptedPrompter(); // installs itself
    ~ScriptedPrompter() override; // restores the previous prompter

    // Queued answers, taken in order by the questions.
    void QueueOk(bool ok = true) { m_bools.push_back(ok); }
    void QueueYes(bool yes = true) { m_bools.push_back(yes); }
    void QueueAnswer(Answer a) { m_answers.push_back(a); }
    void QueueInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void QueueFile(const QString &path) { m_files.push_back(path); }

    const QList<Entry> &Entries() const { return m_entries; }
    // Where the file dialogs and the folder picker started, in order.
    const QStringList &Dirs() const { return m_dirs; }
    QStringList Texts() const;
    QString LastText() const { return m_entries.isEmpty() ? QString() : m_entries.back().text; }
    void ClearEntries()
    {
        m_entries.clear();
        m_dirs.clear();
    }

    void Message(Icon icon, const QString &text, const QString &caption) override;
    bool OkCancel(Icon icon, const QString &text, const QString &caption) override;
    bool YesNo(Icon icon, const QString &text, const QString &caption) override;
    Answer YesNoCancel(Icon icon, const QString &text, const QString &caption) override;
    std::optional<QString> Input(const QString &caption, const QString &prompt, const QString &initial) override;
    QString OpenFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString PickFolder(const QString &caption, const QString &dir) override;

private:
    bool takeBool(const QString &text);
    QString takeFile(const QString &caption);

    Prompter *m_previous;
    QList<Entry> m_entries;
    std::deque<bool> m_bools;
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_files;
    QStringList m_dirs;
};
