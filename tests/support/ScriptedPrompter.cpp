/*
 * Records every box as an Entry and answers from FIFO queues. OkCancel and YesNo share the bool
 * queue, and OpenFile, SaveFile and PickFolder share the file queue. YesNoCancel and Input each
 * have a queue of their own. The entry is pushed before the answer is taken, so when
 * std::logic_error is thrown for a missing answer, the box still shows in Entries. The constructor
 * installs the object with SetPrompter and the destructor calls SetPrompter(nullptr).
 */
#include "ScriptedPrompter.h"

#include <stdexcept>

ScriptedPrompter::ScriptedPrompter()
    : m_previous(&GPrompter())
{
    SetPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    SetPrompter(nullptr);
}

QStringList ScriptedPrompter::Texts() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.text;
    return out;
}

bool ScriptedPrompter::takeBool(const QString &text)
{
    // Throwing instead of returning a default makes a test that meets one question too many fail
    // at that question.
    if (m_bools.empty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    const bool b = m_bools.front();
    m_bools.pop_front();
    return b;
}

QString ScriptedPrompter::takeFile(const QString &caption)
{
    if (m_files.empty())
        throw std::logic_error("unexpected file dialog: " + caption.toStdString());
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

void ScriptedPrompter::Message(Icon icon, const QString &text, const QString &caption)
{
    m_entries.push_back({ Kind::Message, icon, text, caption });
}

bool ScriptedPrompter::OkCancel(Icon icon, const QString &text, const QString &caption)
{
    m_entries.push_back({ Kind::OkCancel, icon, text, caption });
    return takeBool(text);
}

bool ScriptedPrompter::YesNo(Icon icon, const QString &text, const QString &caption)
{
    m_entries.push_back({ Kind::YesNo, icon, text, caption });
    return takeBool(text);
}

Prompter::Answer ScriptedPrompter::YesNoCancel(Icon icon, const QString &text, const QString &caption)
{
    m_entries.push_back({ Kind::YesNoCancel, icon, text, caption });
    if (m_answers.empty())
        throw std::logic_error("unexpected question: " + text.toStdString());
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

// The initial text is not used; a queued std::nullopt is handed back as it is.
std::optional<QString> ScriptedPrompter::Input(const QString &caption, const QString &prompt, const QString &)
{
    m_entries.push_back({ Kind::Input, Icon::None, prompt, caption });
    if (m_inputs.empty())
        throw std::logic_error("unexpected input box: " + prompt.toStdString());
    auto v = m_inputs.front();
    m_inputs.pop_front();
    return v;
}

QString ScriptedPrompter::OpenFile(const QString &caption, const QString &dir, const QString &)
{
    // The start folder is recorded even when no file is queued and takeFile throws.
    m_dirs << dir;
    // File dialogs have no text, so the caption is stored as both, and Texts and LastText report
    // the caption.
    m_entries.push_back({ Kind::OpenFile, Icon::None, caption, caption });
    return takeFile(caption);
}

QString ScriptedPrompter::SaveFile(const QString &caption, const QString &dir, const QString &)
{
    m_dirs << dir;
    m_entries.push_back({ Kind::SaveFile, Icon::None, caption, caption });
    return takeFile(caption);
}

QString ScriptedPrompter::PickFolder(const QString &caption, const QString &dir)
{
    m_dirs << dir;
    m_entries.push_back({ Kind::PickFolder, Icon::None, caption, caption });
    return takeFile(caption);
}
