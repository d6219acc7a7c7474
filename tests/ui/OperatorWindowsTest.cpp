/*
 * Tests the operators window and the operator editor dialog. The window is driven through its
 * buttons; its modal editor is intercepted by modal.On, whose callback gets the dialog and the
 * call number and returns the dialog's result. Message boxes go to the scripted prompter, which
 * records each text and gives back queued answers. The test then checks the database through
 * OperatorValue and Scalar. The second fixture builds the editor alone, filled with the right
 * items, to test its OK checks and rights text without a database.
 */
#include "ShellTestSupport.h"

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// Operators window and operator editor

class OperatorWindows : public ShellTest
{
protected:
    // The login names are read in display order, so the comparisons also check the list's order.
    static QStringList Listed(const TOperatorsFrm &form)
    {
        const QListWidget *list = Find<QListWidget>(&form, u"ListView1"_s);
        QStringList ids;
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->text();
        return ids;
    }
    static void Select(const TOperatorsFrm &form, const QString &loginId)
    {
        // Exactly one exact match is required; a missing or duplicated name throws instead of
        // quietly selecting nothing.
        const auto items = Find<QListWidget>(&form, u"ListView1"_s)->findItems(loginId, Qt::MatchExactly);
        if (items.size() != 1)
            throw std::logic_error("not listed: " + loginId.toStdString());
        items.front()->setSelected(true);
    }
    static void Press(const TOperatorsFrm &form, const QString &button) { Find<QPushButton>(&form, button)->click(); }
};

TEST_P(OperatorWindows, ListsEveryOperatorButSaAndEnablesItsButtonsOnSelection)
{
    AddOperatorRow(u"wang"_s, u"pw"_s);
    AddOperatorRow(u"li"_s, u"pw"_s);
    TOperatorsFrm form;
    // sa is never listed, and li comes before wang although wang was added first.
    EXPECT_EQ(Listed(form), (QStringList { u"li"_s, u"wang"_s })) << Shown(Listed(form));
    const auto *prop = Find<QPushButton>(&form, u"btnProp1"_s);
    const auto *del = Find<QPushButton>(&form, u"btnDelete1"_s);
    // The Properties and Delete buttons must follow the selection both on and off.
    for (bool selected : { false, true, false }) {
        if (selected)
            Select(form, u"li"_s);
        else
            Find<QListWidget>(&form, u"ListView1"_s)->clearSelection();
        EXPECT_EQ(prop->isEnabled(), selected);
        EXPECT_EQ(del->isEnabled(), selected);
    }
    // the editor offers every right, each item carrying its number
    const QListWidget *rights = Find<QListWidget>(form.Editor(), u"CheckListBox1"_s);
    ASSERT_EQ(rights->count(), 41);
    EXPECT_EQ(rights->item(0)->text(), u"设备.分类"_s);
    EXPECT_EQ(rights->item(33)->text(), u"操作员及权限管理"_s);
    EXPECT_EQ(rights->item(33)->data(Qt::UserRole).toInt(), 100001);
}

TEST_P(OperatorWindows, ShowOperatorsNeedsItsRight)
{
    AddOperatorRow(u"wang"_s, u"pw"_s);
    // Without right 100001 the window is refused; the rights text is then set directly, in the
    // comma-delimited form, to grant it.
    ExpectRightRefused(ShowOperators, 100001);

    prompter->ClearEntries();
    CurrentOperator->Rights = u",100001,"_s;
    QStringList listed;
    // The callback reads the listed names while the dialog is open and then rejects it; the window
    // must open once and show no message.
    modal.On([&](QDialog *d, int) -> int {
        listed = Listed(*As<TOperatorsFrm>(d));
        return QDialog::Rejected;
    });
    ShowOperators();
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(listed, QStringList { u"wang"_s }) << Shown(listed);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(OperatorWindows, AddStoresAHashedPasswordAndTheRightsInListOrder)
{
    AddOperatorRow(u"wang"_s, u"pw"_s);
    TOperatorsFrm form;
    modal.On([](QDialog *d, int) -> int {
        auto *ed = As<TOperatorEditorFrm>(d);
        EXPECT_TRUE(Edit(ed, u"edtUserId1"_s)->isEnabled());
        EXPECT_EQ(Text(ed, u"edtUserId1"_s), QString());
        EXPECT_EQ(ed->Rights(), QString());
        // A new operator: the login box is enabled and empty, and no right is checked.
        Type(ed,
             { { u"edtUserId1"_s, u"zhang"_s },
               { u"edtName1"_s, u"张三"_s },
               { u"edtContact1"_s, u"138"_s },
               { u"edtNote1"_s, u"夜班"_s },
               { u"edtPassword1"_s, u"p1"_s },
               { u"edtPassword2"_s, u"p1"_s } });
        // checked bottom-up: the text still follows the list
        RightItem(ed, 118)->setCheckState(Qt::Checked);
        RightItem(ed, 199)->setCheckState(Qt::Checked);
        return PressOk(ed);
    });
    Press(form, u"Button2"_s);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    EXPECT_EQ(Listed(form), (QStringList { u"wang"_s, u"zhang"_s })) << Shown(Listed(form));
    EXPECT_EQ(form.Operators()->RecordCount(), 2);
    const TextValues stored { { u"Rights"_s, u",199,,118,"_s },
                              { u"Name"_s, u"张三"_s },
                              { u"Contact"_s, u"138"_s },
                              { u"[Note]"_s, u"夜班"_s } };
    for (const auto &[column, value] : stored)
        EXPECT_EQ(OperatorValue(column, u"zhang"_s), value) << column.toStdString();
    // The password is stored as an argon2id hash that verifies against what was typed.
    const QString hash = OperatorValue(u"[Password]"_s, u"zhang"_s);
    EXPECT_TRUE(hash.startsWith(u"$argon2id$"_s)) << hash.toStdString();
    EXPECT_TRUE(ZqPassword::Verify(hash, u"p1"_s));
}

TEST_P(OperatorWindows, EnterInAFieldMovesOnAndOnlyTheFocusedOkAdds)
{
    TOperatorsFrm form;
    const QStringList fields { u"edtUserId1"_s, u"edtName1"_s,     u"edtContact1"_s,
                               u"edtNote1"_s,   u"edtPassword1"_s, u"edtPassword2"_s };
    modal.On([&](QDialog *d, int) -> int {
        auto *ed = As<TOperatorEditorFrm>(d);
        // The dialog must be active for the keystrokes and focus checks; focus starts in the login
        // box.
        ShowActive(ed);
        EXPECT_EQ(QApplication::focusWidget(), Edit(ed, u"edtUserId1"_s));
        QTest::keyClicks(Edit(ed, u"edtUserId1"_s), u"zhang"_s);
        // a login name alone is no operator yet: Enter goes on to the next field
        for (qsizetype i = 1; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i - 1].toStdString());
            PressEnter();
            EXPECT_TRUE(ed->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), Edit(ed, fields[i]));
        }
        QTest::keyClicks(Edit(ed, u"edtPassword1"_s), u"p1"_s);
        QTest::keyClicks(Edit(ed, u"edtPassword2"_s), u"p1"_s);
        RightItem(ed, 118)->setCheckState(Qt::Checked);
        // Enter in the last password box moves focus to the rights list; the dialog is still open
        // and not accepted.
        PressEnter();
        EXPECT_EQ(QApplication::focusWidget(), Find<QListWidget>(ed, u"CheckListBox1"_s));
        EXPECT_TRUE(ed->isVisible());
        EXPECT_EQ(ed->result(), QDialog::Rejected);
        // No button is default or autoDefault, so Enter accepts the dialog only when OK itself has
        // the focus.
        for (QPushButton *b : { ed->OkBtn1, ed->CancelBtn1, ed->HelpBtn1 })
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
        // Enter on the focused OK button adds
        ed->OkBtn1->setFocus();
        PressEnter();
        EXPECT_FALSE(ed->isVisible());
        return ed->result();
    });
    Press(form, u"Button2"_s);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
    EXPECT_EQ(Listed(form), QStringList { u"zhang"_s }) << Shown(Listed(form));
    EXPECT_EQ(OperatorValue(u"Rights"_s, u"zhang"_s), u",118,"_s);
    EXPECT_TRUE(ZqPassword::Verify(OperatorValue(u"[Password]"_s, u"zhang"_s), u"p1"_s));
}

TEST_P(OperatorWindows, AddingAnExistingLoginNameShowsTheRefusalAndReopensTheEditor)
{
    AddOperatorRow(u"wang"_s, u"pw"_s, QString(), u"王"_s);
    TOperatorsFrm form;
    // the same name, also in another letter case: the login ignores case
    const struct
    {
        QString login;
        QString message;
    } cases[] = {
        { u"wang"_s, u"\r\n已有登陆名为 wang 的操作员。\t"_s },
        { u"WANG"_s, u"\r\n已有登陆名为 wang 的操作员,登陆名不区分大小写,不能再添加 WANG。\t"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        prompter->ClearEntries();
        const TextValues typed { { u"edtUserId1"_s, c.login }, { u"edtName1"_s, u"另一个王"_s } };
        // The first call types and presses OK; the refusal must come before the editor is
        // reopened. The second call checks that the typed text is back and then cancels.
        modal.On([&](QDialog *d, int call) -> int {
            auto *ed = As<TOperatorEditorFrm>(d);
            if (call == 1) {
                Type(ed, typed);
                return PressOk(ed);
            }
            EXPECT_EQ(prompter->Entries().size(), 1);
            for (const auto &[name, text] : typed)
                EXPECT_EQ(Text(ed, name), text) << name.toStdString();
            return PressCancel(ed);
        });
        Press(form, u"Button2"_s);
        EXPECT_EQ(modal.calls, 2);
        ASSERT_EQ(prompter->Entries().size(), 1);
        const ScriptedPrompter::Entry &box = prompter->Entries().front();
        EXPECT_EQ(box.icon, Prompter::Icon::Information);
        // one clear sentence, never the statement
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(Listed(form), QStringList { u"wang"_s }) << Shown(Listed(form));
        EXPECT_EQ(form.Operators()->RecordCount(), 1);
        // Two rows remain in the table, sa and wang, while the window lists only wang; wang's name
        // is unchanged.
        EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
        EXPECT_EQ(OperatorValue(u"Name"_s, u"wang"_s), u"王"_s);
    }
}

TEST_P(OperatorWindows, PropertiesNeverShowThePasswordAndKeepItWhenLeftEmpty)
{
    const QString hash = ZqPassword::Hash(u"pw"_s);
    // wang is also the logged-in operator, so the rights edited below must reach CurrentOperator.
    AddOperatorRow(u"wang"_s, hash, u",118,,10000,"_s, u"王"_s);
    ASSERT_TRUE(CurrentOperator->LoadOperator(u"wang"_s));
    TOperatorsFrm form;
    Select(form, u"wang"_s);
    modal.On([](QDialog *d, int) -> int {
        auto *ed = As<TOperatorEditorFrm>(d);
        EXPECT_EQ(Text(ed, u"edtUserId1"_s), u"wang"_s);
        // Properties opens with the login locked and both password boxes empty, whatever the hash
        // is.
        EXPECT_FALSE(Edit(ed, u"edtUserId1"_s)->isEnabled());
        EXPECT_EQ(Text(ed, u"edtPassword1"_s), QString());
        EXPECT_EQ(Text(ed, u"edtPassword2"_s), QString());
        EXPECT_EQ(Text(ed, u"edtName1"_s), u"王"_s);
        EXPECT_EQ(ed->Rights(), u",118,,10000,"_s);
        Type(ed, { { u"edtName1"_s, u"王五"_s } });
        RightItem(ed, 118)->setCheckState(Qt::Unchecked);
        RightItem(ed, 199)->setCheckState(Qt::Checked);
        return PressOk(ed);
    });
    Press(form, u"btnProp1"_s);
    EXPECT_EQ(modal.calls, 1);
    // Leaving the passwords empty keeps the stored hash unchanged; 118 is replaced by 199, and
    // 10000 is kept.
    EXPECT_EQ(OperatorValue(u"[Password]"_s, u"wang"_s), hash);
    EXPECT_EQ(OperatorValue(u"Name"_s, u"wang"_s), u"王五"_s);
    EXPECT_EQ(OperatorValue(u"Rights"_s, u"wang"_s), u",199,,10000,"_s);
    // the logged-in operator edited himself: his new rights count at once
    EXPECT_EQ(CurrentOperator->Rights, u",199,,10000,"_s);

    // a new password typed twice replaces the hash
    modal.On([](QDialog *d, int) -> int {
        auto *ed = As<TOperatorEditorFrm>(d);
        EXPECT_EQ(Text(ed, u"edtPassword1"_s), QString());
        Type(ed, { { u"edtPassword1"_s, u"new"_s }, { u"edtPassword2"_s, u"new"_s } });
        return PressOk(ed);
    });
    Press(form, u"btnProp1"_s);
    const QString stored = OperatorValue(u"[Password]"_s, u"wang"_s);
    EXPECT_TRUE(ZqPassword::Verify(stored, u"new"_s));
    EXPECT_FALSE(ZqPassword::Verify(stored, u"pw"_s));

    EXPECT_TRUE(prompter->Entries().isEmpty()) << Shown(prompter->Texts());
}

TEST_P(OperatorWindows, DeleteAsksFirstAndRemovesOnlyWhenConfirmed)
{
    AddOperatorRow(u"wang"_s, u"pw"_s);
    AddOperatorRow(u"li"_s, u"pw"_s);
    TOperatorsFrm form;
    Select(form, u"wang"_s);
    struct Step
    {
        bool confirm;
        QStringList listed;
        int rows;
    };
    // Cancelling keeps wang (three rows with sa); confirming removes him, leaving li and sa.
    const Step steps[] = { { false, { u"li"_s, u"wang"_s }, 3 }, { true, { u"li"_s }, 2 } };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.confirm ? "confirmed" : "cancelled");
        prompter->ClearEntries();
        // Both answers must come from one OK/Cancel question that names the operator.
        prompter->QueueOk(s.confirm);
        Press(form, u"btnDelete1"_s);
        ASSERT_EQ(prompter->Entries().size(), 1);
        EXPECT_EQ(prompter->Entries().front().kind, ScriptedPrompter::Kind::OkCancel);
        EXPECT_TRUE(prompter->LastText().contains(u"wang"_s)) << prompter->LastText().toStdString();
        EXPECT_EQ(Listed(form), s.listed) << Shown(Listed(form));
        EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), s.rows);
    }
    EXPECT_EQ(form.Operators()->RecordCount(), 1);
    EXPECT_EQ(OperatorValue(u"LoginId"_s, u"sa"_s), u"sa"_s);
}

TEST_P(OperatorWindows, F1AndHelpOpenTheOperatorsTopic)
{
    TOperatorsFrm form;
    // The Login topic is shown first, so switching to Operators proves that F1 and the Help button
    // each chose the topic.
    THelpViewer::ShowTopic(u"Login"_s);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(THelpViewer::LastTopic(), u"Operators"_s);
    EXPECT_EQ(THelpViewer::Instance()->Browser->source(), QUrl(u"qrc:/help/Operators.html"_s));

    THelpViewer::ShowTopic(u"Login"_s);
    form.HelpBtn1->click();
    EXPECT_EQ(THelpViewer::LastTopic(), u"Operators"_s);
    form.hide();
    THelpViewer::Instance()->close();
}

ZQ_INSTANTIATE_ENGINES(OperatorWindows);

// The editor alone: its close query and its rights text.
class OperatorEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        // The editor alone has no rights list, so it is filled from RightItems before each test.
        for (const TRightItem &r : RightItems())
            editor.AddRightItem(r.Name, r.Number);
    }

    // prompter is declared before editor, so it is built first and destroyed after the editor, and
    // it outlives any message the editor shows.
    ScriptedPrompter prompter;
    TOperatorEditorFrm editor;
};

TEST_F(OperatorEditor, RefusedOkKeepsTheDialogOpenWithWhatWasTyped)
{
    const QString noName = u"必须填写登陆名."_s;
    const QString differ = u"两次输入的密码不一样,请重新输入."_s;
    struct Case
    {
        QString id, pw1, pw2;
        QString message; // empty: accepted
        QString focus;
    };
    // A blank or all-space login is refused; passwords are compared case-sensitively; both
    // passwords empty is accepted.
    const Case cases[] = {
        { QString(), u"a"_s, u"a"_s, noName, u"edtUserId1"_s },
        { u"  "_s, u"a"_s, u"a"_s, noName, u"edtUserId1"_s },
        { u"wang"_s, u"a"_s, u"b"_s, differ, u"edtPassword1"_s },
        { u"wang"_s, u"a"_s, u"A"_s, differ, u"edtPassword1"_s },
        { u"wang"_s, u"a"_s, QString(), differ, u"edtPassword1"_s },
        { u"wang"_s, u"a"_s, u"a"_s, QString(), QString() },
        { u"wang"_s, QString(), QString(), QString(), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("'" + c.id.toStdString() + "' '" + c.pw1.toStdString() + "' '" + c.pw2.toStdString() + "'");
        prompter.ClearEntries();
        // The editor is cleared between cases so nothing typed carries over.
        editor.Clear();
        Type(&editor,
             { { u"edtUserId1"_s, c.id },
               { u"edtPassword1"_s, c.pw1 },
               { u"edtPassword2"_s, c.pw2 },
               { u"edtName1"_s, u"张三"_s } });
        // Focus is set on the name box first, so a refusal must move it to the box named in the
        // case.
        Edit(&editor, u"edtName1"_s)->setFocus();
        const bool refused = !c.message.isEmpty();
        EXPECT_EQ(PressOk(&editor), refused ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(prompter.Texts(), refused ? QStringList { Info(c.message) } : QStringList())
            << Shown(prompter.Texts());
        // what was typed stays for correcting; only differing passwords go
        const bool cleared = c.message == differ;
        EXPECT_EQ(Text(&editor, u"edtUserId1"_s), c.id);
        EXPECT_EQ(Text(&editor, u"edtName1"_s), u"张三"_s);
        EXPECT_EQ(Text(&editor, u"edtPassword1"_s), cleared ? QString() : c.pw1);
        EXPECT_EQ(Text(&editor, u"edtPassword2"_s), cleared ? QString() : c.pw2);
        if (refused) {
            EXPECT_EQ(editor.focusWidget(), Edit(&editor, c.focus));
        }
    }
}

TEST_F(OperatorEditor, RightsTextFollowsTheCheckList)
{
    QList<int> all;
    for (const TRightItem &r : RightItems())
        all << r.Number;
    // Setting every right and reading it back gives the same text.
    editor.SetRights(RightsText(all));
    EXPECT_EQ(editor.Rights(), RightsText(all));

    // Rights reads back in list order and keeps only listed numbers, matched whole between commas.
    // ",100001,,0,,999," reads ",0,,100001,": 999 is dropped, and 0 comes before 100001 in the
    // list.
    const TextValues cases {
        { QString(), QString() }, // unchecks everything
        { u",199,,118,"_s, u",199,,118,"_s },
        { u",118,,199,"_s, u",199,,118,"_s },
        { u",18,,11,,1000,"_s, QString() }, // the commas delimit: not 118, 110 or 10000
        { u",100001,,0,,999,"_s, u",0,,100001,"_s },
    };
    for (const auto &[written, read] : cases) {
        editor.SetRights(written);
        EXPECT_EQ(editor.Rights(), read) << written.toStdString();
    }
}
