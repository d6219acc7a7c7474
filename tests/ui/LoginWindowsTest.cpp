/*
 * Drives the login and password-change dialogs through the scripted modal hook and checks the
 * operator table, the current operator, the remembered last login name and the prompter
 * afterwards. Each test registers a callback on modal that fills in and presses the dialog when
 * TMain::Login or ChangeMyPassword shows it, and makes its checks once the facade call returns.
 * LoginAs wraps one such attempt. LogInWang seeds an operator whose password is already hashed and
 * loads him as the current operator.
 */
#include "ShellTestSupport.h"

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// Login and password change

class LoginWindows : public ShellTest
{
protected:
    // One attempt through the facade: name and password, OK, and Cancel when
    // OK was refused. Answers whether somebody logged in.
    bool LoginAs(const QString &name, const QString &password)
    {
        // The callback answers one modal run of the dialog. A refused OK leaves the dialog up, so
        // Cancel is pressed to end the run, and Login then reports that nobody logged in.
        modal.On([name, password](QDialog *d, int) -> int {
            auto *f = As<TLoginFrm>(d);
            Find<QComboBox>(f, u"edtLoginId1"_s)->setCurrentText(name);
            Edit(f, u"edtPassword1"_s)->setText(password);
            const int r = PressOk(f);
            return r == QDialog::Accepted ? r : PressCancel(f);
        });
        TMain facade;
        return facade.Login();
    }

    // wang is logged in; his password "old" is stored as its hash.
    void LogInWang()
    {
        // The row holds the hash of "old", not "old" itself, so the change dialog has to verify
        // the current password against a stored hash. A plain stored password would be rehashed at
        // the first login instead, as a later test shows.
        AddOperatorRow(u"wang"_s, ZqPassword::Hash(u"old"_s));
        ASSERT_TRUE(CurrentOperator->LoadOperator(u"wang"_s));
    }
};

TEST_P(LoginWindows, ListsEveryOperatorButSaAndProposesTheLastLoginName)
{
    // Three operators besides sa. sa must already exist, since another test logs in as sa with an
    // empty password.
    for (const QString &id : { u"wang"_s, u"li"_s, u"zhao"_s })
        AddOperatorRow(id, u"pw"_s);
    // Each pair is the last login written and the name the form should propose: with nothing
    // written it proposes sa, and with li written it proposes li. The empty case must come first
    // because WriteLastLoginId is skipped for it, and a value written earlier would still be in
    // force.
    const TextValues cases { { QString(), u"sa"_s }, { u"li"_s, u"li"_s } }; // last login, proposed name
    for (const auto &[last, proposed] : cases) {
        SCOPED_TRACE(last.toStdString());
        if (!last.isEmpty())
            TConfiger::WriteLastLoginId(last);
        // A fresh form for each case, so its constructor reads the last login written just before
        // it.
        TLoginFrm form;
        const QComboBox *names = Find<QComboBox>(&form, u"edtLoginId1"_s);
        QStringList listed;
        for (int i = 0; i < names->count(); ++i)
            listed << names->itemText(i);
        // The names were inserted as wang, li, zhao but must be listed sorted. sa is never listed,
        // even when it is the proposed text.
        EXPECT_EQ(listed, (QStringList { u"li"_s, u"wang"_s, u"zhao"_s })) << Shown(listed);
        EXPECT_EQ(names->currentText(), proposed);
        // With a name proposed, focus starts in the password edit.
        EXPECT_EQ(form.focusWidget(), Edit(&form, u"edtPassword1"_s));
    }
}

TEST_P(LoginWindows, LogsInAsTheStoredNameWhateverCaseWasTyped)
{
    // Typing "SA" must log in as the stored lower-case sa, and "sa" is what is remembered, not the
    // typed case.
    for (const QString &typed : { u"sa"_s, u"SA"_s }) {
        SCOPED_TRACE(typed.toStdString());
        // A different last login and a blank operator in each round, so the checks below pass only
        // if this login wrote them.
        TConfiger::WriteLastLoginId(u"nobody"_s);
        *CurrentOperator = TOperator();
        EXPECT_TRUE(LoginAs(typed, QString()));
        EXPECT_EQ(CurrentOperator->LoginId, u"sa"_s);
        EXPECT_EQ(CurrentOperator->Name, u"系统管理员"_s);
        EXPECT_EQ(TConfiger::ReadLastLoginId(), u"sa"_s);
    }
    // A successful login shows no message box.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(LoginWindows, FailedAttemptsKeepTheDialogOpenAndCancelKeepsTheOperator)
{
    // wang gets a rights string and a display name and logs in first, so there is a current
    // operator that the failed attempts must leave unchanged.
    AddOperatorRow(u"wang"_s, u"pw"_s, u",118,"_s, u"王"_s);
    ASSERT_TRUE(LoginAs(u"wang"_s, u"pw"_s));
    const TOperator before = *CurrentOperator;
    // Written after wang's login, so a failed attempt that stored its own name would show up as a
    // change here.
    TConfiger::WriteLastLoginId(u"li"_s);
    // wrong passwords of an existing name first: nothing of it may carry over
    // to the unknown and injected names after it
    const TextValues attempts {
        { u"wang"_s, u"PW"_s },
        { u"wang"_s, u"pw "_s },
        { u"wang"_s, QString() },
        { u"nobody"_s, u"pw"_s },
        { u"x' or '1'='1"_s, QString() },
        { u"sa' --"_s, QString() },
        { u"' or 1=1 --"_s, u"pw"_s },
        { u"%"_s, QString() },
        { u"'; delete from operator; --"_s, QString() },
    };
    // All nine attempts run inside one modal run: each OK is refused while the dialog stays open,
    // and only Cancel ends it.
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TLoginFrm>(d);
        auto *name = Find<QComboBox>(f, u"edtLoginId1"_s);
        QLineEdit *password = Edit(f, u"edtPassword1"_s);
        for (const auto &[n, p] : attempts) {
            SCOPED_TRACE(n.toStdString() + " / " + p.toStdString());
            name->setCurrentText(n);
            password->setText(p);
            // Focus is put on the name first, so the check below shows that the refusal itself
            // moves focus to the password edit.
            name->setFocus();
            EXPECT_EQ(PressOk(f), QDialog::Rejected);
            EXPECT_EQ(f->focusWidget(), password);
            // The whole password just typed is selected, so the next keystrokes replace it. For an
            // empty password the selection is empty too.
            EXPECT_EQ(password->selectedText(), p);
        }
        return PressCancel(f);
    });
    TMain facade;
    EXPECT_FALSE(facade.Login());
    // A single modal call shows that the refusals never closed the dialog and reopened it.
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(CurrentOperator->LoginId, before.LoginId);
    EXPECT_EQ(CurrentOperator->Name, before.Name);
    EXPECT_EQ(CurrentOperator->Rights, before.Rights);
    EXPECT_EQ(TConfiger::ReadLastLoginId(), u"li"_s);
    // Only sa and wang remain, so the delete in the last name never ran as SQL, and sa's password
    // stays empty.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
    EXPECT_EQ(OperatorValue(u"[Password]"_s, u"sa"_s), QString());
    // Refusals show no message box; the only feedback is the focus and the selection.
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(LoginWindows, EnterInTheNameMovesOnAndInThePasswordLogsIn)
{
    AddOperatorRow(u"wang"_s, u"pw"_s);
    modal.On([&](QDialog *d, int) -> int {
        auto *f = As<TLoginFrm>(d);
        // The form is shown and activated because real key presses go to the application's focus
        // widget, not to a chosen widget.
        ShowActive(f);
        auto *name = Find<QComboBox>(f, u"edtLoginId1"_s);
        QLineEdit *password = Edit(f, u"edtPassword1"_s);
        name->setCurrentText(u"wang"_s);
        name->setFocus();
        // Enter in the name field moves focus to the password edit instead of submitting.
        PressEnter();
        EXPECT_EQ(QApplication::focusWidget(), password);
        EXPECT_TRUE(f->isVisible());
        // a wrong password stays selected for typing again
        QTest::keyClicks(password, u"PW"_s);
        // With the wrong password the form stays visible and "PW" stays selected, so the keyClicks
        // that follow replace it rather than append to it.
        PressEnter();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), password);
        EXPECT_EQ(password->selectedText(), u"PW"_s);
        QTest::keyClicks(password, u"pw"_s);
        PressEnter();
        EXPECT_FALSE(f->isVisible());
        // The correct password closed the dialog by itself, so its own result is returned as the
        // result of the modal run.
        return f->result();
    });
    TMain facade;
    EXPECT_TRUE(facade.Login());
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(CurrentOperator->LoginId, u"wang"_s);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(LoginWindows, PlainStoredPasswordIsReplacedByItsHashAtTheFirstLogin)
{
    // li is stored with the plain text "secret", not a hash.
    AddOperatorRow(u"li"_s, u"secret"_s);
    ASSERT_TRUE(LoginAs(u"li"_s, u"secret"_s));
    const QString stored = OperatorValue(u"[Password]"_s, u"li"_s);
    // After the login the stored value is an argon2id hash that verifies the typed password, and
    // the current operator holds that same hash.
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s)) << stored.toStdString();
    EXPECT_TRUE(ZqPassword::Verify(stored, u"secret"_s));
    EXPECT_EQ(CurrentOperator->Password, stored);

    *CurrentOperator = TOperator();
    // Passwords are case-sensitive, unlike names: "Secret" is refused.
    EXPECT_FALSE(LoginAs(u"li"_s, u"Secret"_s));
    EXPECT_TRUE(LoginAs(u"li"_s, u"secret"_s));
    EXPECT_EQ(OperatorValue(u"[Password]"_s, u"li"_s), stored); // hashed once, not again
}

TEST_P(LoginWindows, PasswordChangeChecksBothEntriesThenStoresTheNewHash)
{
    LogInWang();
    const QString differ = u"两次输入的新密码不一样,请确认并重新输入."_s;
    // failed goes through Info while differ is used as it stands, matching the form each text is
    // expected to take in prompter->Texts().
    const QString failed = Info(u"当前密码验证失败,请确认并重新输入."_s);
    // The new passwords match but the current one is wrong ("OLD" where "old" is stored). The same
    // list is used on the second showing to check that everything typed is still there.
    const TextValues typed { { u"edtPassword1"_s, u"OLD"_s },
                             { u"edtNewPassword1"_s, u"新密码1"_s },
                             { u"edtNewPassword2"_s, u"新密码1"_s } };
    // call numbers the showings of the dialog from 1. The first showing tries differing new
    // passwords and then submits a wrong current password; the second supplies the right one.
    modal.On([&](QDialog *d, int call) -> int {
        auto *f = As<TPasswordChangerFrm>(d);
        if (call == 1) {
            EXPECT_EQ(Text(f, u"edtUserId1"_s), u"wang"_s);
            // The user id shows the current login and cannot be edited.
            EXPECT_FALSE(Edit(f, u"edtUserId1"_s)->isEnabled());
            // different new passwords: both cleared and the dialog stays
            Type(f,
                 { { u"edtPassword1"_s, u"OLD"_s },
                   { u"edtNewPassword1"_s, u"n1"_s },
                   { u"edtNewPassword2"_s, u"n2"_s } });
            Edit(f, u"edtPassword1"_s)->setFocus();
            EXPECT_EQ(PressOk(f), QDialog::Rejected);
            EXPECT_EQ(Text(f, u"edtNewPassword1"_s) + Text(f, u"edtNewPassword2"_s), QString());
            EXPECT_EQ(Text(f, u"edtPassword1"_s), u"OLD"_s);
            // After the mismatch the current password is kept, and focus moves to the first
            // new-password edit so both can be typed again.
            EXPECT_EQ(f->focusWidget(), Edit(f, u"edtNewPassword1"_s));
            // matching ones with a wrong current password
            Type(f, typed);
            // As the check on modal.calls shows, the wrong current password ends this showing, and
            // a second showing follows with the entries kept.
            return PressOk(f);
        }
        // shown again with everything typed
        EXPECT_EQ(prompter->Texts(), (QStringList { differ, failed })) << Shown(prompter->Texts());
        for (const auto &[name, text] : typed)
            EXPECT_EQ(Text(f, name), text) << name.toStdString();
        Type(f, { { u"edtPassword1"_s, u"old"_s } });
        return PressOk(f);
    });
    ChangeMyPassword();
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(prompter->Texts(), (QStringList { differ, failed, Info(u"密码更改成功! 下次登陆时请使用新密码."_s) }))
        << Shown(prompter->Texts());
    ASSERT_FALSE(prompter->Entries().isEmpty());
    // front() is the mismatch message, the first one recorded.
    EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::Message);
    EXPECT_EQ(prompter->Entries().front().icon, Prompter::Icon::None); // a plain box
    const QString stored = OperatorValue(u"[Password]"_s, u"wang"_s);
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s)) << stored.toStdString();
    EXPECT_TRUE(ZqPassword::Verify(stored, u"新密码1"_s));
    // The new hash fully replaces the old one: "old" no longer verifies.
    EXPECT_FALSE(ZqPassword::Verify(stored, u"old"_s));
    EXPECT_EQ(CurrentOperator->Password, stored);

    *CurrentOperator = TOperator();
    // The new password works at the next login.
    EXPECT_TRUE(LoginAs(u"wang"_s, u"新密码1"_s));
}

ZQ_INSTANTIATE_ENGINES(LoginWindows);
