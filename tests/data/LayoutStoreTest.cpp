#include "data/LayoutStore.h"

#include "data/ClientDataSet.h"
#include "data/Errors.h"
#include "support/TestDb.h"

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The columns of a small ledger: a hidden id, then code, name, value, count
// and a memo.
class Columns : public TZqClientDataSet
{
public:
    Columns()
    {
        AddField(TFieldType::Integer, u"Id"_s, false);
        AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true);
        AddFieldDef(TFieldType::WideString, u"EqiName"_s, 50, true);
        AddField(TFieldType::Float, u"Value"_s, true);
        AddField(TFieldType::Integer, u"Count"_s, true);
        AddField(TFieldType::Memo, u"Remark"_s, true);
        CreateDataSet();
    }
    QStringList Names(const QList<int> &fields) const
    {
        QStringList out;
        for (int f : fields)
            out << DataSet()->Field(f)->FieldName();
        return out;
    }
};

class LayoutStoreTest : public DbTest
{
};

} // namespace

TEST(LayoutStore, ReadsATextAsFarAsItGoes)
{
    Columns c;
    const struct
    {
        const char16_t *layout;
        bool hideUnnamed;
        const char16_t *shown; // visible fields in view order
    } cases[] = {
        // no layout: every visible field in field order
        { u"", true, u"Code,EqiName,Value,Count,Remark" },
        { u" \r\n", true, u"Code,EqiName,Value,Count,Remark" },
        // only some fields named: the others are hidden
        { u"EqiName=False120\r\nCode=True80\r\n", true, u"Code" },
        // order follows the lines; unknown names are skipped
        { u"Nosuch=True50\r\nValue=True60\r\nCode=True70\r\n", true, u"Value,Code" },
        { u"Remark=True10\r\nCount=True10\r\nEqiName=True5\r\nCode=False9\r\nValue=True1\r\n", true,
          u"Remark,Count,EqiName,Value" },
        // names in any case, lines ended by LF alone
        { u"value=True60\ncode=True70", true, u"Value,Code" },
        // a width that is no number stops there: later columns stay hidden
        { u"Code=True70\r\nEqiName=Trueabc\r\nValue=True60\r\n", true, u"Code,EqiName" },
        // ... and the lines' order is not applied
        { u"Count=True-5\r\nCode=True70\r\n", false, u"Code,EqiName,Value,Count,Remark" },
        // lower-case flags are no "True"
        { u"Code=true70\r\n", true, u"" },
        // garbage lines
        { u"garbage\r\n=\r\nCode\r\n", true, u"" },
        // unnamed columns kept
        { u"Value=False60\r\n", false, u"Code,EqiName,Count,Remark" },
    };
    for (const auto &k : cases) {
        const QString layout = QString::fromUtf16(k.layout), shown = QString::fromUtf16(k.shown);
        EXPECT_EQ(c.Names(TLayoutStore::VisibleFields(*c.DataSet(), layout, k.hideUnnamed)),
                  shown.isEmpty() ? QStringList() : shown.split(u','))
            << layout.toStdString();
    }

    // widths reach the columns up to the line that stops the reading
    const QStringList names { u"Code"_s, u"EqiName"_s, u"Value"_s };
    TLayoutStore::TColumns applied = TLayoutStore::Apply(names, u"EqiName=False120\r\nCode=True80\r\n"_s);
    EXPECT_FALSE(applied.UnnamedVisible);
    EXPECT_TRUE(applied.Columns[0].Named && applied.Columns[0].Visible);
    EXPECT_EQ(applied.Columns[0].Width, 80);
    EXPECT_TRUE(applied.Columns[1].Named && !applied.Columns[1].Visible);
    EXPECT_EQ(applied.Columns[1].Width, 120);
    EXPECT_FALSE(applied.Columns[2].Named);
    EXPECT_EQ(applied.Order, (QList<int> { 1, 0, 2 }));
    applied = TLayoutStore::Apply(names, u"Code=True70\r\nEqiName=True?\r\nValue=True60\r\n"_s);
    EXPECT_EQ(applied.Columns[0].Width, 70);
    EXPECT_TRUE(applied.Columns[1].Named && applied.Columns[1].Visible);
    EXPECT_EQ(applied.Columns[1].Width, -1);
    EXPECT_FALSE(applied.Columns[2].Named);
    EXPECT_EQ(applied.Order, (QList<int> { 0, 1, 2 }));
}

TEST(LayoutStore, WritesTheLinesItReads)
{
    const QList<TLayoutStore::TLine> lines { { u"EqiName"_s, true, 140 }, { u"设备编号"_s, false, 0 } };
    const QString text = TLayoutStore::Write(lines);
    EXPECT_EQ(text, u"EqiName=True140\r\n设备编号=False0\r\n"_s);
    const QList<TLayoutStore::TLine> read = TLayoutStore::Parse(text);
    ASSERT_EQ(read.size(), 2);
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].FieldName, lines[i].FieldName);
        EXPECT_EQ(read[i].Visible, lines[i].Visible);
        EXPECT_EQ(read[i].Width, lines[i].Width);
    }

    const struct
    {
        const char16_t *line;
        const char16_t *name;
        bool visible;
        int width;
    } cases[] = {
        { u"Code=True75", u"Code", true, 75 }, { u"Code=FALSE 30 ", u"Code", false, 30 },
        { u"Code", u"Code", false, -1 },       { u"Code=True-1", u"Code", true, -1 },
        { u"Code=True7x", u"Code", true, -1 }, { u"=True5", u"", true, 5 },
        { u"A=B=True5", u"A", true, -1 }, // the first "=" ends the name
    };
    for (const auto &k : cases) {
        const QList<TLayoutStore::TLine> one = TLayoutStore::Parse(QString::fromUtf16(k.line) + u"\r\n\r\n"_s);
        ASSERT_EQ(one.size(), 1) << QString::fromUtf16(k.line).toStdString();
        EXPECT_EQ(one[0].FieldName, QString::fromUtf16(k.name));
        EXPECT_EQ(one[0].Visible, k.visible) << QString::fromUtf16(k.line).toStdString();
        EXPECT_EQ(one[0].Width, k.width) << QString::fromUtf16(k.line).toStdString();
    }
}

TEST(LayoutStore, TheKeywordSearchesTheStoredTextFields)
{
    TZqClientDataSet set;
    set.AddField(TFieldType::Integer, u"Id"_s, true);
    set.AddFieldDef(TFieldType::WideString, u"Code"_s, 30, true);
    set.AddField(TFieldType::Memo, u"Remark"_s, true);
    set.AddFieldDef(TFieldType::String, u"Hidden"_s, 10, false);
    set.AddField(TFieldType::DateTime, u"BuyDate"_s, true);
    set.DataSet()->AddCalcField(TFieldType::WideString, u"Calc"_s, [](std::size_t) { return QVariant(u"x"_s); });
    set.AddField(TFieldType::Float, u"Value"_s, true);
    set.CreateDataSet();
    EXPECT_EQ(TLayoutStore::KeywordFields(*set.DataSet()), (QList<int> { 1, 3 }));
}

TEST_P(LayoutStoreTest, SavesReadsBackAndReplacesOneRowPerKey)
{
    TLayoutStore store;
    QString text = u"left over"_s;
    EXPECT_FALSE(store.Load(3, text));
    EXPECT_TRUE(text.isEmpty());

    // texts are values: quotes and long texts arrive as they were
    QString first = u"Code=True75\r\n设备'名称=False10\r\n"_s;
    for (int i = 0; i < 40; ++i)
        first += u"UserField%1=True75\r\n"_s.arg(i);
    EXPECT_TRUE(store.Save(3, first));
    EXPECT_TRUE(store.Load(3, text));
    EXPECT_EQ(text, first);

    const QString second = u"Code=False80\r\n"_s;
    EXPECT_TRUE(store.Save(3, second));
    EXPECT_TRUE(store.Save(4, first));
    EXPECT_EQ(TLayoutStore(db).Text(3), second);
    EXPECT_EQ(store.Text(4), first);
    EXPECT_EQ(Scalar(u"select count(*) from syscols where F02=3"_s).toInt(), 1);
    EXPECT_EQ(store.Text(5), QString());
}

// Another workstation saves the same new key while this one saves it: this
// one waits for it, then its own text stands (the last save wins), with no
// error for a key that was not there when it looked.
TEST_P(LayoutStoreTest, TwoWorkstationsSavingANewKeyAtOnceBothSucceedAndTheLastWins)
{
    TDatabase other;
    ASSERT_TRUE(other.Connect(test->ConnectionString()));
    other.BeginTrans();
    ASSERT_TRUE(TLayoutStore(&other).Save(7, u"theirs"_s));
    bool mine = false;
    QString error;
    const QString connection = test->ConnectionString();
    std::thread here([&] {
        TDatabase db;
        if (!db.Connect(connection))
            return;
        try {
            mine = TLayoutStore(&db).Save(7, u"mine"_s);
        } catch (const EZqError &e) {
            error = e.Message();
        }
        db.Close();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.CommitTrans();
    here.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(mine);
    EXPECT_EQ(TLayoutStore(db).Text(7), u"mine"_s);
    EXPECT_EQ(Scalar(u"select count(*) from syscols where F02=7"_s).toInt(), 1);
}

ZQ_INSTANTIATE_ENGINES(LayoutStoreTest);
