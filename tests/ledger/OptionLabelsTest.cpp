/*
 * Checks that captions kept in the options table replace the default labels of the ledger and
 * accessory custom fields only once LoadOptionLabels runs over a TOptions read after the change.
 * Slots missing from the table keep their defaults, and ResetOptionLabels brings the defaults
 * back. Record sets copy the captions when constructed, so a set made earlier keeps the old text.
 */
#include "proj/OptionLabels.h"

#include "ledger/AssetWhere.h"
#include "ledger/EqiCountSet.h"
#include "proj/Options.h"
#include "support/TestDb.h"

#include <functional>

using namespace Qt::StringLiterals;

class OptionLabelsTest : public DbTest
{
protected:
    void TearDown() override
    {
        // The labels are process-wide; resetting keeps one test's captions out of the next.
        ResetOptionLabels();
        DbTest::TearDown();
    }
    void Rename(int slot, const QString &text)
    {
        db->ExecSql(u"update options set List=:List where [Key]=:Key"_s,
                    { Param(u"List"_s, text), Param(u"Key"_s, slot) });
    }
};

TEST_P(OptionLabelsTest, LabelsTakeTheirSlotsAndReachSetsCreatedAfterwards)
{
    const struct
    {
        int slot;
        std::function<QString()> label;
        QString before, after;
    } cases[] = {
        { 26, [] { return LedgerStrLabel(2); }, u"字符型2"_s, u"出厂批号"_s },
        { 65, [] { return LedgerStrLabel(7); }, u"字符型7"_s, u"资产卡号"_s },
        { 33, [] { return LedgerFloatLabel(3); }, u"数字型3"_s, u"功率因数"_s },
        { 44, [] { return AccessoryStrLabel(2); }, u"字符型2"_s, u"材质"_s },
        { 49, [] { return AccessoryFloatLabel(3); }, u"数字型3"_s, u"单价"_s },
    };
    // Renaming a slot's row alone changes nothing: each label still reads its default until it is
    // loaded.
    for (const auto &c : cases) {
        EXPECT_EQ(c.label(), c.before) << c.slot << " before loading";
        Rename(c.slot, c.after);
    }
    // Made before loading so that its captions can later be shown to stay at the defaults.
    TAssetWhere whereBefore;
    TOptions options(db);
    LoadOptionLabels(options);
    for (const auto &c : cases)
        EXPECT_EQ(c.label(), c.after) << c.slot;
    // slots without a consumer are loaded too
    Rename(68, u"量具"_s);
    // Re-read because slot 68 was renamed after options was constructed; without it the next load
    // would miss the new text.
    options.Refresh();
    LoadOptionLabels(options);
    EXPECT_EQ(OptionLabel(68), u"量具"_s);

    // the captions are read when a set is made
    EXPECT_EQ(whereBefore.Str2Fld->DisplayLabel(), u"字符型2"_s);
    TAssetWhere where;
    EXPECT_EQ(where.Str2Fld->DisplayLabel(), u"出厂批号"_s);
    EXPECT_EQ(where.Str1Fld->DisplayLabel(), u"字符型1"_s);
    TEqiCountSet count;
    EXPECT_EQ(count.DataSet()->FindField(u"Float3"_s)->DisplayLabel(), u"功率因数"_s);
    EXPECT_EQ(count.DataSet()->FindField(u"Float4"_s)->DisplayLabel(), u"数字型4"_s);
}

TEST_P(OptionLabelsTest, ASlotTheStoreDoesNotHoldKeepsItsDefault)
{
    Rename(26, u"出厂批号"_s);
    // Removes slots 60 and up, including 65 behind LedgerStrLabel(7) and 66, while slot 26 stays
    // renamed.
    db->ExecSql(u"delete from options where [Key] >= 60"_s);
    TOptions options(db);
    LoadOptionLabels(options);
    EXPECT_EQ(LedgerStrLabel(2), u"出厂批号"_s);
    EXPECT_EQ(LedgerStrLabel(7), u"字符型7"_s);
    EXPECT_EQ(OptionLabel(66), u"点检项目"_s);
    ResetOptionLabels();
    EXPECT_EQ(LedgerStrLabel(2), u"字符型2"_s);
}

ZQ_INSTANTIATE_ENGINES(OptionLabelsTest);
