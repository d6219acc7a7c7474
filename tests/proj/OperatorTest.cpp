/*
 * Exercises the operator rules: rights kept as comma-wrapped numbers, the password hashing helper,
 * loading an operator by login name, and the editor set that adds, changes and deletes rows. The
 * first three tests need no database. The parameterised ones start from a database that already
 * holds the built-in "sa" row, so counts of the operator table read one more than the rows a test
 * adds. AddPlain writes rows with plain SQL, past the editor's hashing and checks, to stand for
 * rows that the editor did not write.
 */
#include "proj/Operator.h"

#include "data/Errors.h"
#include "proj/Password.h"
#include "support/TestDb.h"

#include <functional>

using namespace Qt::StringLiterals;

TEST(Rights, NumbersAreDelimitedByCommas)
{
    TOperator op;
    op.LoginId = u"zhang"_s;
    // Each number sits in its own pair of commas, so neighbours meet as ",,". The cases show that
    // 18 and 11, which occur as digits of 118, are refused, and so is 1180. A right therefore
    // matches only as a whole number between commas.
    op.Rights = u",118,,1,"_s;
    const struct
    {
        int number;
        bool has;
    } cases[]
        = { { 118, true }, { 1, true }, { 18, false }, { 11, false }, { 1180, false }, { 0, false }, { 156, false } };
    for (const auto &c : cases)
        EXPECT_EQ(op.HasRight(c.number), c.has) << c.number;
    op.Rights.clear();
    EXPECT_FALSE(op.HasRight(118));

    TOperator sa;
    sa.LoginId = u"sa"_s;
    // The exact login "sa" passes every number tried, even with an empty rights text.
    for (int n : { 0, 1, 156, 165, 100001, 99999999 })
        EXPECT_TRUE(sa.HasRight(n)) << n;
    // LoadOperator("SA") later stores the name as "sa", so an operator who types SA and is then
    // loaded still passes every check.
    TOperator notSa;
    notSa.LoginId = u"SA"_s; // only the exact built-in name passes everything
    EXPECT_FALSE(notSa.HasRight(1));
}

TEST(Rights, TextAndEditorListAgree)
{
    // RightsText keeps the order given, and an empty list gives a null string.
    EXPECT_EQ(RightsText({ 199, 118 }), u",199,,118,"_s);
    EXPECT_EQ(RightsText({}), QString());
    EXPECT_TRUE(RightsTextHas(u",199,,118,"_s, 199));
    EXPECT_FALSE(RightsTextHas(u",199,,118,"_s, 19));
    const QList<TRightItem> &items = RightItems();
    // The editor's list holds 41 items, checked by position: item 28 carries number 0 and item 33
    // carries 100001, so an item's position is not its right number.
    ASSERT_EQ(items.size(), 41);
    EXPECT_EQ(items.front().Name, u"设备.分类"_s);
    EXPECT_EQ(items.front().Number, 199);
    EXPECT_EQ(items[28].Number, 0);
    EXPECT_EQ(items[33].Number, 100001);
    EXPECT_EQ(items.back().Name, u"工具菜单设置"_s);
    EXPECT_EQ(items.back().Number, 10007);
}

TEST(Rights, CheckRightShowsTheNumberAndAbortsSilently)
{
    // The prompter records each message shown while it lives, so the test can read the last text
    // and count the prompts.
    ScriptedPrompter prompter;
    TOperator op;
    op.LoginId = u"li"_s;
    // The refusal shows the right's number in brackets before EAbort is thrown.
    EXPECT_THROW(op.CheckRight(156), EAbort);
    EXPECT_EQ(prompter.LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(156).\t"_s);
    // With false as the second argument the refusal is still shown, which brings the prompt count
    // to 2, but the call returns false instead of throwing.
    EXPECT_FALSE(op.CheckRight(135, false));
    EXPECT_EQ(prompter.Entries().size(), 2);
    op.Rights = u",135,"_s;
    // A right that is held returns true and shows nothing, so the count stays at 2.
    EXPECT_TRUE(op.CheckRight(135));
    EXPECT_EQ(prompter.Entries().size(), 2);
}

TEST(Password, HashesVerifyAndPlainValuesCompareExactly)
{
    const QString h = ZqPassword::Hash(u"Geheim-密码"_s);
    EXPECT_TRUE(ZqPassword::IsHash(h));
    EXPECT_FALSE(h.contains(u"Geheim"_s));
    EXPECT_TRUE(ZqPassword::Verify(h, u"Geheim-密码"_s));
    EXPECT_FALSE(ZqPassword::Verify(h, u"geheim-密码"_s));
    EXPECT_NE(ZqPassword::Hash(u"x"_s), ZqPassword::Hash(u"x"_s)); // salted
    // Verify takes the stored value first. A stored hash of an empty password verifies against an
    // empty one.
    EXPECT_TRUE(ZqPassword::Verify(ZqPassword::Hash(QString()), QString()));
    // A stored value that is not a hash is compared as plain text, case included, so plain rows
    // like those AddPlain writes still log in. An empty stored value accepts only an empty
    // password.
    EXPECT_TRUE(ZqPassword::Verify(u"plain"_s, u"plain"_s));
    EXPECT_FALSE(ZqPassword::Verify(u"plain"_s, u"Plain"_s));
    EXPECT_TRUE(ZqPassword::Verify(QString(), QString()));
    EXPECT_FALSE(ZqPassword::Verify(QString(), u"x"_s));
}

class OperatorTest : public DbTest
{
protected:
    void AddPlain(const QString &login, const QString &password, const QString &rights = QString())
    {
        db->ExecSql(u"insert into operator(LoginId,[Password],Name,Rights)values(:L,:P,:N,:R)"_s,
                    { Param(u"L"_s, login), Param(u"P"_s, password), Param(u"N"_s, u"名字"_s), Param(u"R"_s, rights) });
    }
};

TEST_P(OperatorTest, LoginNamesMatchWithoutRegardToCaseAndKeepTheStoredName)
{
    AddPlain(u"Zhang"_s, u"pw"_s, u",118,"_s);
    TOperator op;
    // Login names match regardless of case, and the object takes the spelling stored in the table,
    // not the one typed.
    ASSERT_TRUE(op.LoadOperator(u"SA"_s));
    EXPECT_EQ(op.LoginId, u"sa"_s);
    ASSERT_TRUE(op.LoadOperator(u"zhang"_s));
    EXPECT_EQ(op.LoginId, u"Zhang"_s);
    EXPECT_EQ(op.Rights, u",118,"_s);
    EXPECT_TRUE(op.CheckPassword(u"pw"_s));
    EXPECT_FALSE(op.CheckPassword(u"PW"_s));

    // an unknown name leaves the object as it was
    EXPECT_FALSE(op.LoadOperator(u"nobody"_s));
    EXPECT_EQ(op.LoginId, u"Zhang"_s);
    // Texts with quotes, comment marks or a wildcard match no login. They leave a fresh object
    // unable to pass even an empty password and, as the count below shows, add or remove no row.
    for (const QString &evil : { u"x' or '1'='1"_s, u"' or 1=1 --"_s, u"sa'--"_s, u"%"_s }) {
        TOperator fresh;
        EXPECT_FALSE(fresh.LoadOperator(evil)) << evil.toStdString();
        EXPECT_FALSE(fresh.CheckPassword(QString()));
    }
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
}

TEST_P(OperatorTest, TwoNamesDifferingInCaseOnlyNeedTheExactOne)
{
    // a database made before such pairs were refused
    db->ExecSql(u"drop index ux_operator_loginid_lower"_s);
    // With the unique index dropped, two rows can differ only in case.
    AddPlain(u"wang"_s, u"a"_s);
    AddPlain(u"WANG"_s, u"b"_s);
    TOperator op;
    // An exact spelling wins over the case-insensitive match, so each of the pair loads its own
    // row and password.
    ASSERT_TRUE(op.LoadOperator(u"WANG"_s));
    EXPECT_EQ(op.Password, u"b"_s);
    // A third spelling matches both rows without matching either exactly, and loads nothing rather
    // than picking one.
    EXPECT_FALSE(TOperator().LoadOperator(u"Wang"_s));
}

TEST_P(OperatorTest, APlainPasswordIsStoredHashedAfterItsFirstUse)
{
    AddPlain(u"li"_s, u"secret"_s);
    TOperator op;
    ASSERT_TRUE(op.LoadOperator(u"li"_s));
    op.UpgradePassword(u"wrong"_s); // a wrong password changes nothing
    EXPECT_EQ(Scalar(u"select [Password] from operator where LoginId='li'"_s).toString(), u"secret"_s);
    // The correct password rewrites the stored plain text as an Argon2id hash, whose encoded form
    // begins with "$argon2id$".
    op.UpgradePassword(u"secret"_s);
    const QString stored = Scalar(u"select [Password] from operator where LoginId='li'"_s).toString();
    EXPECT_TRUE(stored.startsWith(u"$argon2id$"_s));
    TOperator again;
    ASSERT_TRUE(again.LoadOperator(u"li"_s));
    EXPECT_TRUE(again.CheckPassword(u"secret"_s));
    // SetPassword stores the new password for the row, and the old one stops verifying.
    again.SetPassword(u"新密码"_s);
    TOperator third;
    third.LoadOperator(u"li"_s);
    EXPECT_TRUE(third.CheckPassword(u"新密码"_s));
    EXPECT_FALSE(third.CheckPassword(u"secret"_s));
}

TEST_P(OperatorTest, TheSetAddsUpdatesAndDeletesWithoutSa)
{
    TOperatorSet set(db);
    // The set starts empty even though the table holds the "sa" row, which the set never lists.
    EXPECT_EQ(set.RecordCount(), 0);
    set.AddOperator(u"zhao"_s, u"p1"_s, u",199,,118,"_s, u"备注"_s, u"电话"_s, u"赵"_s);
    EXPECT_EQ(set.RecordCount(), 1);
    const QString hash = Scalar(u"select [Password] from operator where LoginId='zhao'"_s).toString();
    EXPECT_TRUE(ZqPassword::Verify(hash, u"p1"_s));
    EXPECT_EQ(set.PasswdField->AsString(), hash);

    // A second add of the same login throws EDatabaseError and leaves the set at one row.
    EXPECT_THROW(set.AddOperator(u"zhao"_s, u"p2"_s, QString(), QString(), QString(), QString()), EDatabaseError);
    EXPECT_EQ(set.RecordCount(), 1);

    // an empty password keeps the stored one
    set.UpdateOperator(u"zhao"_s, QString(), u",1,"_s, u"n"_s, u"c"_s, u"赵六"_s);
    EXPECT_EQ(Scalar(u"select [Password] from operator where LoginId='zhao'"_s).toString(), hash);
    EXPECT_EQ(Scalar(u"select Rights from operator where LoginId='zhao'"_s).toString(), u",1,"_s);
    // The update also refreshes the set's cached row, so NameField shows the new name.
    EXPECT_EQ(set.NameField->AsString(), u"赵六"_s);
    // A non-empty password is hashed again and then verifies against the new text.
    set.UpdateOperator(u"zhao"_s, u"p3"_s, u",1,"_s, u"n"_s, u"c"_s, u"赵六"_s);
    EXPECT_TRUE(
        ZqPassword::Verify(Scalar(u"select [Password] from operator where LoginId='zhao'"_s).toString(), u"p3"_s));

    TOperatorSet other(db);
    EXPECT_EQ(other.RecordCount(), 1); // "sa" is never listed
    set.DeleteOperator(u"zhao"_s);
    EXPECT_EQ(set.RecordCount(), 0);
    // Deleting removes the row from both the set and the table, leaving only "sa".
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 1);
}

TEST_P(OperatorTest, ALoginEqualToAnotherButForCaseIsRefused)
{
    TOperatorSet set(db);
    set.AddOperator(u"wang"_s, u"p"_s, QString(), QString(), QString(), QString());
    const struct
    {
        QString login;
        QString message;
    } cases[] = {
        { u"wang"_s, u"已有登陆名为 wang 的操作员。"_s },
        { u"WANG"_s, u"已有登陆名为 wang 的操作员,登陆名不区分大小写,不能再添加 WANG。"_s },
        { u"Wang"_s, u"已有登陆名为 wang 的操作员,登陆名不区分大小写,不能再添加 Wang。"_s },
        { u"SA"_s, u"已有登陆名为 sa 的操作员,登陆名不区分大小写,不能再添加 SA。"_s },
    };
    // The exact name gets the short message, and any other casing gets the longer one naming both
    // spellings. SA is refused against the built-in sa, although the set does not list it.
    for (const auto &c : cases) {
        try {
            set.AddOperator(c.login, u"p"_s, QString(), QString(), QString(), QString());
            ADD_FAILURE() << "added " << c.login.toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A refused add leaves the set at one row and, as the check after the loop shows, no
        // transaction open.
        EXPECT_EQ(set.RecordCount(), 1) << c.login.toStdString();
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
    // the database's own rule holds against a writer that skips the check
    EXPECT_THROW(AddPlain(u"wAng"_s, u"p"_s), EDatabaseError);
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);

    // an older database that already holds a pair: both log in by their exact
    // name, and no third spelling is added
    db->ExecSql(u"drop index ux_operator_loginid_lower"_s);
    // The table now holds three rows: sa, wang and WANG.
    AddPlain(u"WANG"_s, u"q"_s);
    TOperator lower, upper;
    ASSERT_TRUE(lower.LoadOperator(u"wang"_s));
    ASSERT_TRUE(upper.LoadOperator(u"WANG"_s));
    EXPECT_EQ(lower.LoginId, u"wang"_s);
    EXPECT_TRUE(lower.CheckPassword(u"p"_s));
    EXPECT_EQ(upper.LoginId, u"WANG"_s);
    EXPECT_TRUE(upper.CheckPassword(u"q"_s));
    // The add is refused even with the unique index gone, so a check made before writing, not only
    // the index, stops a third spelling.
    EXPECT_THROW(set.AddOperator(u"Wang"_s, u"p"_s, QString(), QString(), QString(), QString()), EDatabaseError);
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 3);
}

TEST_P(OperatorTest, TextsLongerThanTheirColumnAreRefusedBeforeWriting)
{
    TOperatorSet set(db);
    // Fifty CJK characters fill the login and name columns, so the limit of 50 counts characters,
    // not bytes.
    const QString fifty = QString(50, QChar(u'登'));
    set.AddOperator(fifty, u"p"_s, QString(), QString(), QString(), fifty);
    TOperator op;
    ASSERT_TRUE(op.LoadOperator(fifty));
    EXPECT_EQ(op.Name, fifty);

    const struct
    {
        const char *what;
        std::function<void()> write;
        QString message;
    } cases[] = {
        { "a login of 51",
          [&] { set.AddOperator(QString(51, u'x'), u"p"_s, QString(), QString(), QString(), QString()); },
          u"登陆名最多 50 个字,现在有 51 个字。"_s },
        { "a login of 10000",
          [&] { set.AddOperator(QString(10000, u'x'), u"p"_s, QString(), QString(), QString(), QString()); },
          u"登陆名最多 50 个字,现在有 10000 个字。"_s },
        { "a name of 51 on adding",
          [&] { set.AddOperator(u"zhou"_s, u"p"_s, QString(), QString(), QString(), QString(51, u'周')); },
          u"姓名最多 50 个字,现在有 51 个字。"_s },
        { "a contact of 60 on changing",
          [&] { set.UpdateOperator(fifty, QString(), QString(), QString(), QString(60, u'1'), QString()); },
          u"联系方式最多 50 个字,现在有 60 个字。"_s },
        { "a note of 51 on changing",
          [&] { set.UpdateOperator(fifty, QString(), QString(), QString(51, u'n'), QString(), QString()); },
          u"备注最多 50 个字,现在有 51 个字。"_s },
    };
    // Only EZqError is caught, so the length check must throw that type or one derived from it. A
    // write that succeeds counts as a failure.
    for (const auto &c : cases) {
        try {
            c.write();
            ADD_FAILURE() << c.what << ": written";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    // Nothing was written: there are still two rows, and the contact of the fifty-character
    // operator stays empty.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 2);
    EXPECT_EQ(Scalar(u"select Name from operator where LoginId<>'sa'"_s).toString(), fifty);
    EXPECT_TRUE(Scalar(u"select Contact from operator where LoginId<>'sa'"_s).toString().isEmpty());
}

// Each TEST_P above runs once for every engine this macro instantiates, so the SQL in these tests
// must run on each of them.
ZQ_INSTANTIATE_ENGINES(OperatorTest);
