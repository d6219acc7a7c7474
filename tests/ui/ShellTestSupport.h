#pragma once

// The shell's windows driven offscreen through their object names: login and
// password change, the operators window and its editor, the company
// information, the connection dialog and the base forms they share.

#include "app/DBConfigFrm.h"
#include "app/LoginFrm.h"
#include "app/Main.h"
#include "app/Startup.h"
#include "data/Errors.h"
#include "data/Paths.h"
#include "data/RecordSet.h"
#include "forms/BaseForms.h"
#include "forms/ExecModal.h"
#include "forms/HelpViewer.h"
#include "proj/Company.h"
#include "proj/Configer.h"
#include "proj/Operator.h"
#include "proj/Password.h"
#include "proj/ui/CompanyInfoFrm.h"
#include "proj/ui/OperatorEditorFrm.h"
#include "proj/ui/OperatorsFrm.h"
#include "proj/ui/PasswordChangerFrm.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace ShellTestSupport {

using TextValues = QList<std::pair<QString, QString>>;

// A control by its object name; a missing one ends the test.
template<class W> inline W *Find(const QObject *window, const QString &name)
{
    W *w = window->findChild<W *>(name);
    if (!w)
        throw std::logic_error("no control named " + name.toStdString());
    return w;
}

inline QLineEdit *Edit(const QObject *window, const QString &name)
{
    return Find<QLineEdit>(window, name);
}

inline QString Text(const QObject *window, const QString &name)
{
    return Edit(window, name)->text();
}

inline void Type(const QObject *window, const TextValues &values)
{
    for (const auto &[name, text] : values)
        Edit(window, name)->setText(text);
}

template<class F> inline F *As(QDialog *d)
{
    auto *f = qobject_cast<F *>(d);
    if (!f)
        throw std::logic_error("unexpected window " + d->objectName().toStdString());
    return f;
}

// Presses OK; answers how the dialog ended (Rejected when its close query
// refused).
inline int PressOk(TADlgFrm *d)
{
    d->setResult(QDialog::Rejected);
    d->OkBtn1->click();
    return d->result();
}

inline int PressCancel(TADlgFrm *d)
{
    d->CancelBtn1->click();
    return d->result();
}

// Shows a window given to the modal hook as the user would see it, active,
// so that keys reach the focused control.
inline void ShowActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        throw std::logic_error("window not activated: " + w->objectName().toStdString());
}

// Enter where the focus is, as the user presses it.
inline void PressEnter()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        throw std::logic_error("no control has the focus");
    QTest::keyClick(focus, Qt::Key_Return);
}

// The text of the information box.
inline QString Info(const QString &text)
{
    return u"\r\n"_s + text + u"\t"_s;
}

inline std::string Shown(const QStringList &texts)
{
    return texts.join(u" | "_s).toStdString();
}

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The operator editor's check-list item of a right.
inline QListWidgetItem *RightItem(const TOperatorEditorFrm *editor, int number)
{
    const QListWidget *rights = Find<QListWidget>(editor, u"CheckListBox1"_s);
    for (int i = 0; i < rights->count(); ++i) {
        if (rights->item(i)->data(Qt::UserRole).toInt() == number)
            return rights->item(i);
    }
    throw std::logic_error("right not offered: " + std::to_string(number));
}

// Stands in for the modal loop of every window shown through ExecModal while
// it lives: each showing runs the script with the window and its number
// (from 1). A window shown without a script, or reopened more than five
// times, fails the test and is cancelled.
class ModalScript
{
public:
    using Script = std::function<int(QDialog *, int)>;

    ModalScript()
        : m_old(SetExecModalHook([](QDialog *d) -> int {
            ADD_FAILURE() << "unexpected window " << d->objectName().toStdString();
            return QDialog::Rejected;
        }))
    { }
    ~ModalScript() { SetExecModalHook(m_old); }

    void On(Script script)
    {
        calls = 0;
        SetExecModalHook([this, script = std::move(script)](QDialog *d) -> int {
            if (++calls <= 5)
                return script(d, calls);
            ADD_FAILURE() << "window reopened endlessly: " << d->objectName().toStdString();
            return QDialog::Rejected;
        });
    }

    int calls = 0;

private:
    ExecModalHook m_old;
};

// A fresh database, a data folder of its own for cfg.ini, nobody logged in.
class ShellTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ZqPaths::SetDataFolder(home.path());
        if (!CurrentOperator)
            CurrentOperator = new TOperator();
        *CurrentOperator = TOperator();
    }
    void TearDown() override
    {
        *CurrentOperator = TOperator();
        DbTest::TearDown();
    }

    void AddOperatorRow(const QString &loginId, const QString &password, const QString &rights = QString(),
                        const QString &name = QString())
    {
        db->ExecSql(u"insert into operator(LoginId,[Password],Name,Contact,[Note],Rights)"
                    u"values(:LoginId,:Password,:Name,:Contact,:Note,:Rights)"_s,
                    { Param(u"LoginId"_s, loginId), Param(u"Password"_s, password), Param(u"Name"_s, name),
                      Param(u"Contact"_s, u""_s), Param(u"Note"_s, u""_s), Param(u"Rights"_s, rights) });
    }
    QString OperatorValue(const QString &column, const QString &loginId)
    {
        const QString sql = u"select %1 from operator where LoginId=:LoginId"_s.arg(column);
        return Scalar(sql, { Param(u"LoginId"_s, loginId) }).toString();
    }

    // A clerk whose rights come close to the number: the message names it,
    // the command aborts silently and no window opens.
    void ExpectRightRefused(const std::function<void()> &command, int right)
    {
        CurrentOperator->LoginId = u"clerk"_s;
        CurrentOperator->Rights = u",118,,1000,,10001,"_s;
        prompter->ClearEntries();
        modal.On([](QDialog *, int) -> int { return QDialog::Rejected; });
        EXPECT_THROW(command(), EAbort);
        EXPECT_EQ(modal.calls, 0);
        const QString refusal = Info(u"对不起,您没有该功能的操作权限,请与管理员联系(%1)."_s.arg(right));
        EXPECT_EQ(prompter->Texts(), QStringList { refusal }) << Shown(prompter->Texts());
    }

    QTemporaryDir home;
    ModalScript modal;
};

} // namespace ShellTestSupport

using namespace ShellTestSupport;
