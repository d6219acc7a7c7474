/*
 * Tests that saves and deletes on the framework tables carry the row version read earlier and are
 * refused with EStaleRow when another connection changed or deleted the row since. The fixture
 * opens a second connection, other, to the same database and seeds one report, operator, company,
 * document and link row. Kinds describes each editable row by table, key and column, with an open
 * function whose Editor saves through the program's own class. Each test opens an editor, changes
 * the row through other, then checks what the stale save leaves stored and the row's version.
 * TearDown clears the writer name set by RowVersion::SetWriter so it cannot reach the next test.
 */
#include "data/Errors.h"
#include "data/RowVersion.h"
#include "proj/Company.h"
#include "proj/Doc.h"
#include "proj/Link.h"
#include "proj/Operator.h"
#include "proj/Password.h"
#include "proj/ReportStore.h"
#include "support/TestDb.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The rows of the framework tables between two workstations: report
// templates, operators, the company, documents and links are written only
// while they are as the window read them.
class StaleRowsTest : public DbTest
{
protected:
    // Report and Company are emptied first so each holds exactly one row, while operator keeps sa
    // beside the added operator.
    void SetUp() override
    {
        DbTest::SetUp();
        // A second connection to the same test database acts as the other workstation.
        ASSERT_TRUE(other.Connect(test->ConnectionString()));
        db->ExecSql(u"delete from report"_s);
        db->ExecSql(u"delete from Company"_s);
        db->ExecSql(u"insert into report(Id, GrpId, Title) values (1, 141, '设备卡片')"_s);
        db->ExecSql(u"insert into operator(LoginId, Name) values ('li', '李')"_s);
        db->ExecSql(u"insert into Company(Id, CompanyName) values (0, '澄衡')"_s);
        db->ExecSql(u"insert into doc(Id, Title) values (1, '手册')"_s);
        db->ExecSql(u"insert into link(Id, GroupId, Title, lpFile) values (1, 0, '网站', 'IEXPLORE.EXE')"_s);
    }
    void TearDown() override
    {
        RowVersion::SetWriter(QString());
        other.Close();
        DbTest::TearDown();
    }

    // One row as a window of the program holds it: reading it happens when
    // the editor is made, save writes a text of the user's into it.
    struct Editor
    {
        // Each open captures the state it read in a shared_ptr, so every save of one editor works
        // from that read.
        std::function<void(const QString &mine)> save;
    };
    // One editable kind of row: where it lives, how an editor opens it, and how to read back what
    // a save wrote.
    struct Kind
    {
        const char *what;
        QString table;
        QString key;
        QVariant value;
        QString column; // the column the save writes
        std::function<Editor()> open;
        // What the save wrote, as stored now.
        std::function<QString(TDatabase *db)> stored;
    };
    // Reads the written column by key; a missing row gives an empty string.
    static QString Column(TDatabase *db, const Kind &k)
    {
        TRecordSet set(db);
        // Table and column names go in as text because they cannot be bound; only the key value is
        // a parameter.
        set.OpenSql(u"select %1 from %2 where %3=:K"_s.arg(k.column, k.table, k.key), { Param(u"K"_s, k.value) });
        return set.DataSet()->IsEmpty() ? QString() : set.DataSet()->Field(0)->AsString();
    }
    // Every call to open reads the row at that moment, so two opens give two independent editors.
    static QList<Kind> Kinds()
    {
        return {
            { "the designer's template", u"report"_s, u"Id"_s, 1, u"Fr3File"_s,
              [] {
                  auto row = std::make_shared<TReportRow>();
                  QString problem;
                  EXPECT_TRUE(TReportStore::LoadForDesign(1, *row, problem));
                  return Editor { [row](const QString &mine) {
                      // SaveTemplate's result is compared with the template's Id 1.
                      EXPECT_EQ(TReportStore::SaveTemplate(*row, mine), 1) << "into its own row";
                  } };
              },
              [](TDatabase *db) {
                  TReportRow row;
                  // The saved template text is read back through TReportStore::Load as row.Text,
                  // so this kind has its own stored function.
                  return TReportStore::Load(1, row, db) ? row.Text : QString();
              } },
            { "a template's title",
              u"report"_s,
              u"Id"_s,
              1,
              u"Title"_s,
              [] {
                  auto row = std::make_shared<TReportRow>();
                  EXPECT_TRUE(TReportStore::Load(1, *row));
                  return Editor { [row](const QString &mine) {
                      // RenameReport returns the row's new version; keeping it lets the same
                      // editor save again without being refused.
                      row->RowVer = TReportStore::RenameReport(1, row->RowVer, mine);
                  } };
              },
              {} },
            { "an operator's properties",
              u"operator"_s,
              u"LoginId"_s,
              u"li"_s,
              u"Name"_s,
              [] {
                  // The set reads the operators when made; UpdateOperator checks against the
                  // version that read saw, and its last argument is the text written into Name.
                  auto set = std::make_shared<TOperatorSet>();
                  return Editor { [set](const QString &mine) {
                      set->UpdateOperator(u"li"_s, QString(), u",118,"_s, QString(), QString(), mine);
                  } };
              },
              {} },
            { "the company",
              u"Company"_s,
              u"Id"_s,
              0,
              u"CompanyName"_s,
              [] {
                  auto company = std::make_shared<TCompany>();
                  // LoadCompany records the version SaveCompany later compares against.
                  LoadCompany(*company);
                  return Editor { [company](const QString &mine) {
                      company->CompanyName = mine;
                      SaveCompany(*company);
                  } };
              },
              {} },
            { "a document's title",
              u"doc"_s,
              u"Id"_s,
              1,
              u"Title"_s,
              [] {
                  auto doc = std::make_shared<TDoc>();
                  EXPECT_TRUE(doc->LoadById(1));
                  return Editor { [doc](const QString &mine) {
                      doc->Title = mine;
                      doc->UpdateInfo();
                  } };
              },
              {} },
            { "a link's title",
              u"link"_s,
              u"Id"_s,
              1,
              u"Title"_s,
              [] {
                  auto link = std::make_shared<TLink>();
                  EXPECT_TRUE(link->LoadById(1));
                  return Editor { [link](const QString &mine) {
                      link->Title = mine;
                      link->Update();
                  } };
              },
              {} },
        };
    }
    // Kinds without their own stored function are read back by Column.
    QString Stored(const Kind &k) { return k.stored ? k.stored(db) : Column(db, k); }
    int Version(const Kind &k) { return RowVersion::Current(db, k.table, k.key, k.value); }

    TDatabase other;
};

TEST_P(StaleRowsTest, ASaveOverARowChangedElsewhereChangesNothingAndKeepsTheOtherChange)
{
    for (const Kind &k : Kinds()) {
        // Each kind is changed elsewhere twice: by the program under a writer name, and by a bare
        // statement.
        for (const bool byProgram : { true, false }) {
            SCOPED_TRACE(std::string(k.what) + (byProgram ? ", changed by the program" : ", changed by a statement"));
            const QString before = Stored(k);
            Editor mine = k.open(); // this workstation reads the row
            if (byProgram) {
                // The program's classes work on GDatabase, so it points at other for the other
                // workstation's save and is restored after.
                TDatabase *saved = GDatabase;
                GDatabase = &other;
                RowVersion::SetWriter(u"王工"_s);
                // A fresh editor reads the current version, so this save on other succeeds.
                k.open().save(u"他的"_s);
                RowVersion::SetWriter(QString());
                GDatabase = saved;
            } else {
                // as typed in the SQL tool or psql: the same values, a new version
                other.ExecSql(u"update %1 set %2=%2 where %3=:K"_s.arg(k.table, k.column, k.key),
                              { Param(u"K"_s, k.value) });
            }
            const QString theirs = Stored(k);
            // After a bare statement the values are unchanged; only the version shows the row was
            // touched.
            EXPECT_EQ(theirs, byProgram ? u"他的"_s : before);
            // Captured so the refused save can be shown to leave the version as it was.
            const int version = Version(k);
            try {
                mine.save(u"我的"_s);
                ADD_FAILURE() << "a stale row was saved";
            } catch (const EStaleRow &e) {
                // The row still exists, so Gone is false; the message names the writer only when
                // one was set.
                EXPECT_FALSE(e.Gone());
                EXPECT_TRUE(e.Message().startsWith(byProgram ? u"该记录已被 王工 于 "_s : u"该记录已于 "_s))
                    << e.what();
            }
            EXPECT_EQ(Stored(k), theirs);
            EXPECT_EQ(Version(k), version);
            // No transaction is left open after the refusal.
            EXPECT_FALSE(db->InTransaction());

            // read again, unchanged since: saved, twice, and the version moves
            Editor again = k.open();
            again.save(u"我的"_s);
            EXPECT_EQ(Stored(k), u"我的"_s);
            EXPECT_EQ(Version(k), version + 1);
            again.save(u"我的二"_s);
            EXPECT_EQ(Stored(k), u"我的二"_s);
            EXPECT_EQ(Version(k), version + 2);
        }
    }
}

TEST_P(StaleRowsTest, ASaveOverARowDeletedElsewhereSaysItIsGoneAndWritesNothing)
{
    for (const Kind &k : Kinds()) {
        SCOPED_TRACE(k.what);
        if (k.table == u"report")
            continue; // the designer keeps the work as a new template, below
        Editor mine = k.open();
        // The row is deleted through the other connection after the editor read it.
        other.ExecSql(u"delete from %1 where %2=:K"_s.arg(k.table, k.key), { Param(u"K"_s, k.value) });
        try {
            mine.save(u"我的"_s);
            ADD_FAILURE() << "saved into a deleted row";
        } catch (const EStaleRow &e) {
            EXPECT_TRUE(e.Gone());
            EXPECT_EQ(e.Message(), RowVersion::GoneText());
        }
        // Every seeded table ends empty except operator, which keeps sa.
        EXPECT_EQ(Scalar(u"select count(*) from "_s + k.table).toInt(), k.table == u"operator" ? 1 : 0) << "sa stays";
    }
}

TEST_P(StaleRowsTest, ChangingThePasswordOfAnOperatorChangedOrDeletedElsewhereStoresNothing)
{
    // A known hash is stored so that each later change can be checked against the hash that should
    // remain.
    db->ExecSql(u"update operator set [Password]=:P where LoginId='li'"_s,
                { Param(u"P"_s, ZqPassword::Hash(u"old"_s)) });
    const auto stored = [&] { return Scalar(u"select [Password] from operator where LoginId='li'"_s).toString(); };
    // This load reads the operator before the administrator's change below.
    TOperator li;
    ASSERT_TRUE(li.LoadOperator(u"li"_s));

    // the administrator sets another password meanwhile
    TOperator admin;
    ASSERT_TRUE(admin.LoadOperator(u"li"_s));
    // The administrator's change moves the version, leaving li's read stale.
    admin.SetPassword(u"admin's"_s);
    const QString theirs = stored();
    EXPECT_THROW(li.SetPassword(u"mine"_s), EStaleRow);
    // The refused change leaves the administrator's hash in place.
    EXPECT_EQ(stored(), theirs);
    EXPECT_TRUE(ZqPassword::Verify(stored(), u"admin's"_s));

    // read again it goes through, once more too
    ASSERT_TRUE(li.LoadOperator(u"li"_s));
    li.SetPassword(u"mine"_s);
    // Two changes after one load both succeed, so SetPassword keeps the version it wrote.
    li.SetPassword(u"mine again"_s);
    EXPECT_TRUE(ZqPassword::Verify(stored(), u"mine again"_s));

    // deleted elsewhere: refused, nothing stored anywhere
    other.ExecSql(u"delete from operator where LoginId='li'"_s);
    try {
        li.SetPassword(u"lost"_s);
        ADD_FAILURE() << "a password was stored for a deleted operator";
    } catch (const EStaleRow &e) {
        EXPECT_TRUE(e.Gone());
    }
    // Only sa remains; the deleted operator was not written back.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 1);
}

TEST_P(StaleRowsTest, DeletesGoOnlyOverRowsUnchangedSinceTheyWereRead)
{
    struct Case
    {
        const char *what;
        QString table;
        // Takes the version the caller read and returns whether a row was deleted.
        std::function<bool(int version)> remove;
    };
    const Case cases[] = {
        { "a template", u"report"_s, [](int v) { return TReportStore::DeleteReport(1, v); } },
        { "a document", u"doc"_s,
          [](int v) {
              TDoc doc;
              doc.Id = 1;
              doc.RowVer = v;
              return doc.Delete();
          } },
        { "a link", u"link"_s,
          [](int v) {
              TLink link;
              link.Id = 1;
              link.RowVer = v;
              return link.Delete();
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int read = RowVersion::Current(db, c.table, u"Id"_s, 1);
        const int rows = Scalar(u"select count(*) from "_s + c.table).toInt();
        // A bare update moves the version past the one read above.
        other.ExecSql(u"update %1 set Title=Title where Id=1"_s.arg(c.table));
        // The stale version throws and deletes nothing, as the unchanged count shows.
        EXPECT_THROW(c.remove(read), EStaleRow);
        EXPECT_EQ(Scalar(u"select count(*) from "_s + c.table).toInt(), rows);
        EXPECT_TRUE(c.remove(RowVersion::Current(db, c.table, u"Id"_s, 1)));
        EXPECT_EQ(Scalar(u"select count(*) from "_s + c.table).toInt(), rows - 1);
        // Deleting an already missing row returns false instead of throwing.
        EXPECT_FALSE(c.remove(read)) << "gone already";
    }
}

// The operators window's set reads the operators; one changed elsewhere
// meanwhile is not deleted over it, one deleted elsewhere leaves the set.
TEST_P(StaleRowsTest, AnOperatorIsDeletedOnlyAsTheWindowReadHim)
{
    // The set reads the operators before the change made through other.
    TOperatorSet set;
    other.ExecSql(u"update operator set Rights=',1,' where LoginId='li'"_s);
    EXPECT_THROW(set.DeleteOperator(u"li"_s), EStaleRow);
    EXPECT_EQ(Scalar(u"select Rights from operator where LoginId='li'"_s).toString(), u",1,"_s);
    // The refused delete leaves the operator in the set.
    EXPECT_EQ(set.RecordCount(), 1);

    TOperatorSet again;
    other.ExecSql(u"delete from operator where LoginId='li'"_s);
    // A row already gone elsewhere returns false and drops out of the set.
    EXPECT_FALSE(again.DeleteOperator(u"li"_s));
    EXPECT_EQ(again.RecordCount(), 0);
    // nor is an operator the set never read changed or deleted
    EXPECT_THROW(again.UpdateOperator(u"li"_s, QString(), QString(), QString(), QString(), QString()), EZqError);
    // Only sa remains after the refused update.
    EXPECT_EQ(Scalar(u"select count(*) from operator"_s).toInt(), 1);
}

TEST_P(StaleRowsTest, TheCompanyRefusesTextsLongerThanItsColumnsAndARowInsertedMeanwhile)
{
    TCompany company;
    LoadCompany(company);
    // Each company text as a member pointer, with the label used in the error message and its
    // maximum width.
    const struct
    {
        QString label;
        QString TCompany::*text;
        int width;
    } columns[] = {
        { u"企业名称"_s, &TCompany::CompanyName, TCompany::CompanyNameLength },
        { u"负责人"_s, &TCompany::Manager, TCompany::TextLength },
        { u"联系电话"_s, &TCompany::Tel, TCompany::TextLength },
        { u"传真号码"_s, &TCompany::Fax, TCompany::TextLength },
        { u"地址"_s, &TCompany::Address, TCompany::AddressLength },
        { u"邮编"_s, &TCompany::Zip, TCompany::TextLength },
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.label.toStdString());
        TCompany changed = company;
        // One character over the width, so the save must refuse it.
        changed.*c.text = QString(c.width + 1, u'字');
        try {
            SaveCompany(changed);
            ADD_FAILURE() << "a text too long was written";
        } catch (const EZqError &e) {
            EXPECT_EQ(e.Message(), u"\"%1\" 不能超过 %2 个字."_s.arg(c.label).arg(c.width));
        }
        // A refused save leaves the version as read.
        EXPECT_EQ(changed.RowVer, company.RowVer);
        changed.*c.text = QString(c.width, u'字');
        SaveCompany(changed); // exactly as wide is taken on both engines
        // Carries the saved text and version forward, so the next column's save starts from the
        // latest state.
        company = changed;
    }

    // none was there when read, one was inserted meanwhile: it is kept
    db->ExecSql(u"delete from Company"_s);
    TCompany empty;
    LoadCompany(empty);
    // A version of -1 records that no company row existed when read.
    EXPECT_EQ(empty.RowVer, -1);
    other.ExecSql(u"insert into Company(Id, CompanyName) values (0, '他的')"_s);
    empty.CompanyName = u"我的"_s;
    // Saving from a read that found no row is refused once a row exists, and the inserted one is
    // kept.
    EXPECT_THROW(SaveCompany(empty), EStaleRow);
    EXPECT_EQ(Scalar(u"select CompanyName from Company"_s).toString(), u"他的"_s);
}

ZQ_INSTANTIATE_ENGINES(StaleRowsTest);
