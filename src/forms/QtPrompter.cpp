/*
 * Answers the prompter's questions with Qt dialogs parented to the active window. Each message or
 * question goes through runBox, which maps the icon, cleans the text, puts the application name in
 * place of an empty caption, relabels the standard buttons and shows the box through ExecModal, so
 * tests can answer it. The answer is read back from the button code the box returns. The input box
 * also runs through ExecModal; file and folder choosers use Qt's static dialogs directly.
 */
#include "QtPrompter.h"

#include "ExecModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Error:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::None:
        break;
    }
    // Icon::None, and any value outside the listed cases, gives a box without an icon.
    return QMessageBox::NoIcon;
}

// The margins the messages carry ("\r\n" before, "\t" after) are for the
// eye of the old boxes; Qt's boxes have their own.
QString displayText(const QString &text)
{
    // Example: "\r\nSaved.\t" becomes "\nSaved. " and, once trimmed, "Saved."; a lone carriage
    // return also becomes a line break.
    QString t = text;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    t.replace(u'\t', u' ');
    return t.trimmed();
}

QString boxCaption(const QString &caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

int runBox(Prompter::Icon icon, const QString &text, const QString &caption, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton def)
{
    QMessageBox box(boxIcon(icon), boxCaption(caption), displayText(text), buttons, QApplication::activeWindow());
    box.setDefaultButton(def);
    // Only buttons the box really has are renamed; box.button answers null for the others, and the
    // if skips them.
    const std::pair<QMessageBox::StandardButton, QString> names[] = { { QMessageBox::Ok, u"确定"_s },
                                                                      { QMessageBox::Cancel, u"取消"_s },
                                                                      { QMessageBox::Yes, u"是"_s },
                                                                      { QMessageBox::No, u"否"_s } };
    for (const auto &[b, text] : names)
        if (QAbstractButton *button = box.button(b))
            button->setText(text);
    // ExecModal answers the pressed button's StandardButton code, or whatever a test hook returns.
    return ExecModal(&box);
}

} // namespace

void QtPrompter::Message(Icon icon, const QString &text, const QString &caption)
{
    runBox(icon, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompter::OkCancel(Icon icon, const QString &text, const QString &caption)
{
    // Any answer other than Ok, including an unexpected one from a hook, reads as false.
    return runBox(icon, text, caption, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool QtPrompter::YesNo(Icon icon, const QString &text, const QString &caption)
{
    return runBox(icon, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

Prompter::Answer QtPrompter::YesNoCancel(Icon icon, const QString &text, const QString &caption)
{
    const int r
        = runBox(icon, text, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (r == QMessageBox::Yes)
        return Answer::Yes;
    if (r == QMessageBox::No)
        return Answer::No;
    // Cancel, and any other code a hook might return, ends here as Cancel.
    return Answer::Cancel;
}

std::optional<QString> QtPrompter::Input(const QString &caption, const QString &prompt, const QString &initial)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(boxCaption(caption));
    dlg.setLabelText(displayText(prompt));
    dlg.setTextValue(initial);
    dlg.setOkButtonText(u"确定"_s);
    dlg.setCancelButtonText(u"取消"_s);
    // A rejected dialog, or a hook returning anything but Accepted, gives no value; an accepted
    // empty text still gives an empty string.
    if (ExecModal(&dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString QtPrompter::OpenFile(const QString &caption, const QString &dir, const QString &filter)
{
    // These choosers bypass ExecModal; an empty string means the user cancelled.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtPrompter::SaveFile(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtPrompter::PickFolder(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}
