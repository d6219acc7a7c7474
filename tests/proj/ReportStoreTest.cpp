/*
 * Tests TReportStore and TRepSet on the report table, which is emptied before each test and filled
 * by AddRow, writing the template column as raw bytes. Rows gives the whole table by key for exact
 * comparison. Failure turns a thrown EZqError into its message, or an empty string when the call
 * succeeds. The tests cover key choice, titles, listing by group, saving a template into its own
 * row or a new one, and the checks made before a template can print.
 */
#include "proj/ReportStore.h"

#include "data/Errors.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;

// The report table emptied, with rows written straight into it.
class ReportStoreTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db->ExecSql(u"delete from report"_s);
    }

    void AddRow(int id, int group, const QString &title, const QByteArray &stored = QByteArray())
    {
        db->ExecCommand(u"insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GroupId,:Title,:Fr3File)"_s,
                        { Param(u"Id"_s, id), Param(u"GroupId"_s, group), Param(u"Title"_s, title) },
                        { BlobParam(u"Fr3File"_s, stored) });
    }

    struct Row
    {
        int group = 0;
        QString title;
        QByteArray stored;
        bool operator==(const Row &) const = default;
    };
    // Every row by key, as stored.
    std::map<int, Row> Rows()
    {
        TRecordSet set(db);
        set.OpenSql(u"select Id,GrpId,Title,Fr3File from report order by Id"_s);
        std::map<int, Row> rows;
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            rows[ds->Field(0)->AsInteger()]
                = { ds->Field(1)->AsInteger(), ds->Field(2)->AsString(), ds->Field(3)->AsBytes() };
        return rows;
    }

    QString Failure(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const EZqError &e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_P(ReportStoreTest, NewRowsTakeTheLargestKeyPlusOneAndRenameAndDeleteTouchOnlyTheirRow)
{
    // A new key is the largest stored Id plus one: 1 on the empty table, then 8 and 9 once row 7
    // was written directly.
    EXPECT_EQ(TReportStore::AddReport(u"设备台账"_s, 1), 1);
    AddRow(7, 100, u"调拨单"_s, "<p>x</p>");
    EXPECT_EQ(TReportStore::AddReport(u"设备卡片"_s, 141), 8);
    EXPECT_EQ(TReportStore::AddReport(u"设备标签"_s, 141), 9);

    // RenameReport returns 1 for this rename. Deleting the same key twice gives true, then false.
    EXPECT_EQ(TReportStore::RenameReport(8, 0, u"设备卡片(新)"_s), 1);
    EXPECT_TRUE(TReportStore::DeleteReport(1, 0));
    EXPECT_FALSE(TReportStore::DeleteReport(1, 0)) << "gone already";
    const std::map<int, Row> expected {
        { 7, { 100, u"调拨单"_s, "<p>x</p>" } },
        { 8, { 141, u"设备卡片(新)"_s, {} } },
        { 9, { 141, u"设备标签"_s, {} } },
    };
    EXPECT_EQ(Rows(), expected);

    // titles the column cannot hold, or none at all, are refused
    const QString longTitle(TReportStore::TitleLength + 1, u'长');
    // An empty title, a blank one and one a character over TitleLength are all refused for add and
    // rename alike, and the table below is unchanged.
    for (const QString &title : { QString(), u"   "_s, longTitle }) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_FALSE(Failure([&] { TReportStore::AddReport(title, 1); }).isEmpty());
        EXPECT_FALSE(Failure([&] { TReportStore::RenameReport(7, 0, title); }).isEmpty());
    }
    EXPECT_EQ(Rows(), expected);
}

TEST_P(ReportStoreTest, TheGroupIsListedByTitle)
{
    AddRow(1, 100, u"B 调拨单"_s);
    AddRow(2, 100, u"C 调拨清单"_s);
    AddRow(3, 101, u"A 维修单"_s);
    AddRow(4, 100, u"A 调拨汇总"_s);
    // Open lists only group 100, ordered by title, so the rows come out as 4, 1, 2.
    TRepSet set;
    set.Open(100);
    QList<std::pair<int, QString>> listed;
    for (set.DataSet()->First(); !set.DataSet()->Eof(); set.DataSet()->Next())
        listed.append({ set.IdField->AsInteger(), set.TitleField->AsString() });
    const QList<std::pair<int, QString>> expected { { 4, u"A 调拨汇总"_s },
                                                    { 1, u"B 调拨单"_s },
                                                    { 2, u"C 调拨清单"_s } };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(set.TitleField->DisplayLabel(), u"标题"_s);
}

TEST_P(ReportStoreTest, SavingFillsTheTemplateOfItsRowOrAddsOneWithGroupAndTitle)
{
    const QString text = u"<h1>{{u_Company}} 设备卡片</h1>"_s;
    AddRow(5, 141, u"设备卡片"_s);
    AddRow(6, 100, u"调拨单"_s, "<p>调拨</p>");

    // the row still belongs to the group: its template is filled
    TReportRow card { 5, 141, u"设备卡片"_s, QString() };
    // The text is stored as UTF-8 in the row's template column, and card's version becomes 1.
    EXPECT_EQ(TReportStore::SaveTemplate(card, text), 5);
    EXPECT_EQ(card.RowVer, 1);
    EXPECT_EQ(card.Text, text);
    EXPECT_EQ(Rows()[5], (Row { 141, u"设备卡片"_s, text.toUtf8() }));
    TReportRow loaded;
    ASSERT_TRUE(TReportStore::Load(5, loaded));
    EXPECT_EQ(loaded.Text, text);
    EXPECT_EQ(loaded.RowVer, 1);

    // deleted meanwhile: a new row with group and title
    EXPECT_TRUE(TReportStore::DeleteReport(5, 1));
    // With row 5 gone, the template goes into a new row with the next key, 7, keeping the group
    // and title, and card's version starts over at 0.
    EXPECT_EQ(TReportStore::SaveTemplate(card, text), 7);
    EXPECT_EQ(card.RowVer, 0);
    EXPECT_EQ(Rows()[7], (Row { 141, u"设备卡片"_s, text.toUtf8() }));

    // the key now belongs to another group's template: that one is kept
    TReportRow label { 6, 141, u"设备标签"_s, QString() };
    // Key 6 holds group 100's template, so the save leaves it alone and adds row 8 for group 141.
    EXPECT_EQ(TReportStore::SaveTemplate(label, text), 8);
    const std::map<int, Row> expected {
        { 6, { 100, u"调拨单"_s, "<p>调拨</p>" } },
        { 7, { 141, u"设备卡片"_s, text.toUtf8() } },
        { 8, { 141, u"设备标签"_s, text.toUtf8() } },
    };
    EXPECT_EQ(Rows(), expected);
}

TEST_P(ReportStoreTest, TemplatesThatCannotPrintGiveTheirMessage)
{
    const QByteArray notUtf8("<p>\xc9\xe8\xb1\xb8</p>"); // GBK, not UTF-8
    // Stored bytes that are not UTF-8 are refused for printing.
    AddRow(1, 1, u"旧格式"_s, notUtf8);
    AddRow(2, 1, u"空白"_s);
    // A leading UTF-8 byte-order mark is dropped, so the printed text starts at the markup.
    AddRow(3, 1, u"带标记"_s, "\xef\xbb\xbf<p>ok</p>");

    const QString refused
        = u"这个报表样式不是本系统的模板(不是 UTF-8 文本),请在\"设计\"中重新编写或从文件打开一个模板。"_s;
    const struct
    {
        int id;
        QString message;
    } cases[] = {
        { 1, refused },
        { 2, u"报表样式\"空白\"还没有设计内容,请先在\"打印\"窗口中选中它并点\"设计\"。"_s },
        { 9, u"没有找到这个报表样式,它可能已被其他工作站删除。"_s },
        { 3, QString() },
    };
    // An empty template's message names its title, and a missing key's message says the row may
    // have been deleted elsewhere. A row that loads gives no message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Failure([&] { TReportStore::LoadForPrinting(c.id); }), c.message);
    }
    EXPECT_EQ(TReportStore::LoadForPrinting(3).Text, u"<p>ok</p>"_s);

    // the designer gets the row with an empty text and the message, to write it anew
    TReportRow row;
    QString problem;
    // For design, a refused template still loads: the key, group and title come back with an empty
    // text, and the refusal arrives in problem.
    ASSERT_TRUE(TReportStore::LoadForDesign(1, row, problem));
    EXPECT_EQ(problem, refused);
    EXPECT_EQ(row.Id, 1);
    EXPECT_EQ(row.GroupId, 1);
    EXPECT_EQ(row.Title, u"旧格式"_s);
    EXPECT_TRUE(row.Text.isEmpty());
    ASSERT_TRUE(TReportStore::LoadForDesign(3, row, problem));
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_EQ(row.Text, u"<p>ok</p>"_s);
    // A missing key returns false for design.
    EXPECT_FALSE(TReportStore::LoadForDesign(9, row, problem));
}

ZQ_INSTANTIATE_ENGINES(ReportStoreTest);
