/*
 * Tests the asset importer from sheet to database. Each test builds the importer's rows from a
 * sheet through the default title mapping, then reads or edits the per-row reject reasons, and
 * finally saves into the equipments table. The fixture points the global current operator and code
 * right at its own objects for each test and restores them afterwards. The order is always Build
 * first, then Report, RejectReason, SetRowValue or RemoveRow, and then Save(skipRejected), which
 * returns how many rows were stored.
 */
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/ImportTarget.h"
#include "data/NewKeys.h"
#include "data/WorkbookReader.h"
#include "ledger/AssetImporter.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A sheet from titles and rows of cells (an invalid variant for an empty cell).
TSheetData Sheet(const QStringList &titles, const std::vector<std::vector<QVariant>> &rows)
{
    // Sheet row numbers start at 2, as if a title row came first: rows[0] gets 2 and rows[3] gets
    // 5. The Report's SheetRow values in the blank-row test come from these numbers.
    TSheetData sheet;
    sheet.Titles = titles;
    sheet.Rows = rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
        sheet.RowNumbers.push_back(int(r) + 2);
    return sheet;
}

// Wraps a literal as a string-typed cell, so the importer has to parse text rather than receive a
// number or a date.
QVariant S(const char16_t *text)
{
    return QVariant(QString::fromUtf16(text));
}

} // namespace

class AssetImportTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The globals are saved so TearDown can restore them; otherwise later tests would hold
        // pointers to this fixture's destroyed op and right.
        m_savedOperator = CurrentOperator;
        m_savedRight = CurrentCodeRight;
        op.LoginId = u"zhang"_s;
        // Only the import right is granted. The right test later replaces it through op, which
        // CurrentOperator points to.
        op.Rights = RightsText({ Rights::AssetImport });
        CurrentOperator = &op;
        // An unrestricted right for the same login, so prefix and department checks pass unless a
        // test supplies its own right.
        right = UnrestrictedCodeRight(u"zhang"_s);
        CurrentCodeRight = &right;
    }
    void TearDown() override
    {
        CurrentOperator = m_savedOperator;
        CurrentCodeRight = m_savedRight;
        // Clears any key-read hook so it cannot fire during a later test's save.
        TNewKeys::SetReadHook({});
        DbTest::TearDown();
    }

    void AddDept(int id, const QString &code, const QString &name, int slf)
    {
        // SlfId is given explicitly because the category test relies on it as the position order
        // that name lookups follow.
        db->ExecSql(u"insert into department(Id, Code, Name, SlfId) values(:Id, :Code, :Name, :SlfId)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name), Param(u"SlfId"_s, slf) });
    }
    void AddCata(int id, const QString &code, const QString &name, int slf)
    {
        db->ExecSql(u"insert into equicatas(Id, Code, Name, SlfId) values(:Id, :Code, :Name, :SlfId)"_s,
                    { Param(u"Id"_s, id), Param(u"Code"_s, code), Param(u"Name"_s, name), Param(u"SlfId"_s, slf) });
    }
    void AddEquipment(int from, int to)
    {
        // Inserts ids from through to, inclusive, with codes OLD<id>. For example, AddEquipment(1,
        // 50) makes 50 rows, so new keys start at 51.
        for (int id = from; id <= to; ++id)
            db->ExecSql(u"insert into equipments(Id, Code, EqiName) values(:Id, :Code, :Name)"_s,
                        { Param(u"Id"_s, id), Param(u"Code"_s, u"OLD%1"_s.arg(id)), Param(u"Name"_s, u"旧设备"_s) });
    }
    // Takes the first column of the first row as an int, suited to count, min and max queries.
    int Count(const QString &sql) { return Scalar(sql).toInt(); }
    QStringList Column(const QString &sql)
    {
        // Collects the text of the first column of every record, in the query's order.
        TRecordSet set(db);
        set.OpenSql(sql);
        QStringList values;
        for (int r = 0; r < set.RecordCount(); ++r)
            values << set.DataSet()->CellText(r, 0);
        return values;
    }

    // Builds the importer's rows from a sheet with the preselected mapping.
    void Build(TAssetImporter &importer, const TSheetData &sheet)
    {
        // The default mapping pairs each target label with a sheet title equal to it, or with an
        // empty string.
        Import::BuildRows(importer, sheet, Import::DefaultMapping(importer.TargetLabels(), sheet.Titles));
    }
    // Each row's reason, in row order ("" for a row that may be stored).
    QStringList Reasons(const TAssetImporter &importer)
    {
        QStringList reasons;
        // Report lines come in row order, and each line's Row is the key RejectReason takes.
        for (const auto &line : importer.Report())
            reasons << importer.RejectReason(line.Row);
        return reasons;
    }

    // These are the objects the globals point at while a test runs, so changing op.Rights affects
    // the importer at once.
    TOperator op;
    TCodeRightData right;

private:
    TOperator *m_savedOperator = nullptr;
    TCodeRightData *m_savedRight = nullptr;
};

TEST_P(AssetImportTest, TargetsFollowTheLedgerLabelsAndTheMappingTakesEqualTitles)
{
    TAssetImporter importer;
    const QStringList labels = importer.TargetLabels();
    EXPECT_EQ(labels,
              (QStringList { u"设备编号"_s, u"设备名称"_s, u"型号规格"_s, u"制造厂家"_s, u"出厂日期"_s, u"出厂编号"_s,
                             u"主机编号"_s, u"使用部门"_s, u"设备状况"_s, u"设备分类"_s, u"ABC分类"_s,  u"设备标识"_s,
                             u"购置日期"_s, u"启用日期"_s, u"验收情况"_s, u"操作员"_s,   u"安装地点"_s, u"资金来源"_s,
                             u"设备原值"_s, u"备注"_s,     u"耐用年限"_s, u"财务类别"_s, u"折旧年限"_s }));
    // the labels are those the ledger grid shows for the same fields
    TDataSet *ds = importer.Rows();
    // Each target's label must equal the DisplayLabel of its field in the importer's rows dataset.
    for (const TAssetImporter::TTarget &t : TAssetImporter::Targets())
        EXPECT_EQ(ds->FieldByName(t.FieldName)->DisplayLabel(), t.Label) << t.FieldName.toStdString();

    // exact titles only: blanks or another wording leave the target unmapped
    const QStringList mapping
        = Import::DefaultMapping(labels, { u"设备名称"_s, u" 设备编号"_s, u"设备原值"_s, u"原值"_s, u"设备名称"_s });
    // The mapping has one entry per target label, holding either the matched title or an empty
    // string.
    EXPECT_EQ(mapping.size(), labels.size());
    // " 设备编号" has a leading space, so it does not match and target 0 stays unmapped.
    EXPECT_EQ(mapping[0], QString());
    // 设备名称 appears twice in the titles; its target still maps to that title text.
    EXPECT_EQ(mapping[1], u"设备名称"_s);
    // Index 18 is 设备原值. The shorter title 原值 matches no label.
    EXPECT_EQ(mapping[18], u"设备原值"_s);
    // Only two of the 23 targets are mapped, so 21 entries are empty.
    EXPECT_EQ(mapping.count(QString()), labels.size() - 2);
}

TEST_P(AssetImportTest, BlankRowsAreSkippedAndUnmappedColumnsIgnored)
{
    TAssetImporter importer;
    const TSheetData sheet = Sheet({ u"设备编号"_s, u"设备名称"_s, u"别的"_s },
                                   { { S(u"A01"), S(u"车床") },
                                     {},
                                     { S(u"  "), QVariant(), S(u"\t") },
                                     { QVariant(), S(u"铣床"), S(u"不导入") },
                                     { QVariant(), QVariant(), S(u"只有别的列") } });
    // Sheet rows 3 (an empty vector) and 4 (only spaces, an invalid cell and a tab) are dropped as
    // blank. Rows 2, 5 and 6 remain.
    Build(importer, sheet);
    // a row with a value only in an unmapped column is a row all the same
    EXPECT_EQ(importer.RowCount(), 3);
    EXPECT_EQ(importer.RejectedCount(), 0);
    QList<int> sheetRows;
    for (const auto &line : importer.Report())
        sheetRows << line.SheetRow;
    EXPECT_EQ(sheetRows, (QList<int> { 2, 5, 6 }));

    // All three rows are stored. Rows 5 and 6 had no code, and row 6 had no name either.
    EXPECT_EQ(importer.Save(false), 3);
    EXPECT_EQ(Column(u"select EqiName from equipments order by Id"_s), (QStringList { u"车床"_s, u"铣床"_s, u""_s }));
    // A missing code is stored as null rather than as an empty string.
    EXPECT_EQ(Count(u"select count(*) from equipments where Code is null"_s), 2);
}

// How each kind of value reaches each kind of field, and what is refused.
TEST_P(AssetImportTest, ValuesAreConvertedToTheirFieldsOrTheRowIsRejected)
{
    // Each case feeds one cell into one target. Some outcomes worth noting: 12345.0 is stored as
    // "12345" with no decimals. Thirty CJK characters fit while 31 ASCII characters do not, so the
    // limit counts characters. "1,234.50" is accepted but "12,34" is refused. 45000.0 is refused
    // as a date rather than read as a serial day number. 2024-02-30 is refused as a date that does
    // not exist.
    const struct
    {
        QString target;
        QVariant value;
        QString stored; // the field's text after the import, when accepted
        QString reason; // the reason, when refused
    } cases[] {
        { u"设备编号"_s, QVariant(12345.0), u"12345"_s, {} },
        { u"设备编号"_s, QVariant(1.5), u"1.5"_s, {} },
        { u"设备编号"_s, S(u"  A-01  "), u"A-01"_s, {} },
        { u"设备编号"_s, QVariant(QDate(2024, 3, 5)), u"2024-03-05"_s, {} },
        { u"设备编号"_s, QVariant(true), u"TRUE"_s, {} },
        { u"设备编号"_s, QVariant(QString(31, u'x')), {}, u"设备编号: 超过30个字"_s },
        { u"设备编号"_s, QVariant(QString(30, u'编')), QString(30, u'编'), {} },
        { u"备注"_s, S(u" 第一行\n第二行 "), u" 第一行\n第二行 "_s, {} },
        { u"设备原值"_s, QVariant(52000.5), u"52000.5"_s, {} },
        { u"设备原值"_s, S(u" 1,234.50 "), u"1234.5"_s, {} },
        { u"设备原值"_s, S(u"-3e2"), u"-300"_s, {} },
        { u"设备原值"_s, S(u"五千"), {}, u"设备原值: “五千”不是数字"_s },
        { u"设备原值"_s, S(u"12,34"), {}, u"设备原值: “12,34”不是数字"_s },
        { u"设备原值"_s, QVariant(QDate(2024, 1, 1)), {}, u"设备原值: “2024-01-01”不是数字"_s },
        { u"耐用年限"_s, QVariant(10.0), u"10"_s, {} },
        { u"耐用年限"_s, S(u"8"), u"8"_s, {} },
        { u"耐用年限"_s, QVariant(10.5), {}, u"耐用年限: “10.5”不是整数"_s },
        { u"耐用年限"_s, S(u"1e12"), {}, u"耐用年限: “1e12”不是整数"_s },
        { u"购置日期"_s, QVariant(QDate(2024, 3, 5)), u"2024-03-05"_s, {} },
        { u"购置日期"_s, QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30))), u"2024-03-05 08:30:00"_s, {} },
        { u"购置日期"_s, S(u"2024-3-5"), u"2024-03-05"_s, {} },
        { u"购置日期"_s, S(u"2024/03/05 14:05"), u"2024-03-05 14:05:00"_s, {} },
        { u"购置日期"_s, S(u"2024.3.5"), u"2024-03-05"_s, {} },
        { u"购置日期"_s, S(u"2024年3月5日"), u"2024-03-05"_s, {} },
        { u"购置日期"_s, S(u"20240305"), u"2024-03-05"_s, {} },
        { u"购置日期"_s, S(u"2024-02-30"), {}, u"购置日期: “2024-02-30”不是日期"_s },
        { u"购置日期"_s, S(u"下个月"), {}, u"购置日期: “下个月”不是日期"_s },
        { u"购置日期"_s, QVariant(45000.0), {}, u"购置日期: “45000”不是日期"_s },
        { u"折旧年限"_s, QVariant(5.0), u"5"_s, {} },
        // an error cell is no value: neither its text nor an empty cell
        { u"设备编号"_s, Workbook::ErrorCell(u"#N/A"_s), {}, u"设备编号: 单元格是公式错误 #N/A"_s },
        { u"设备原值"_s, Workbook::ErrorCell(u"#DIV/0!"_s), {}, u"设备原值: 单元格是公式错误 #DIV/0!"_s },
        { u"购置日期"_s, Workbook::ErrorCell(u"#VALUE!"_s), {}, u"购置日期: 单元格是公式错误 #VALUE!"_s },
        { u"备注"_s, S(u"#N/A"), u"#N/A"_s, {} },
    };
    for (const auto &c : cases) {
        // Labels any failure with the target and the value's text so the failing case can be
        // identified.
        SCOPED_TRACE(QString(c.target + u" <- " + c.value.toString()).toStdString());
        TAssetImporter importer;
        // A negative index means the label is not a target. The ASSERT ends this case before
        // Targets() is indexed with it.
        const int target = TAssetImporter::TargetIndex(c.target);
        ASSERT_GE(target, 0);
        // the row's other value stays, whatever happens to this one
        Build(importer, Sheet({ c.target, u"设备名称"_s }, { { c.value, S(u"车床") } }));
        ASSERT_EQ(importer.RowCount(), 1);
        // Row is the key of the importer's rows dataset, not a sheet row number.
        const qint64 row = importer.Report().value(0).Row;
        EXPECT_EQ(importer.RejectReason(row), c.reason);
        TDataSet *ds = importer.Rows();
        const TField *field = ds->FieldByName(TAssetImporter::Targets()[target].FieldName);
        // A refused value leaves the field empty, since stored is empty for every refused case.
        EXPECT_EQ(ds->RowText(row, field->Index()), c.stored);
        EXPECT_EQ(ds->RowText(row, ds->FieldByName(u"EqiName"_s)->Index()), u"车床"_s);
        // Accepted values are also saved and reloaded through TAssetSet, so the check covers the
        // round trip through the database.
        if (c.reason.isEmpty()) {
            ASSERT_EQ(importer.Save(false), 1);
            TAssetData stored;
            ASSERT_TRUE(TAssetSet::LoadData(importer.SavedIds().value(0), stored));
            TAssetSet check;
            check.Where->AstIdFld->SetAsInteger(stored.Id);
            check.Open();
            EXPECT_EQ(check.FieldByName(field->FieldName())->AsString(), c.stored);
        }
        // Emptying the table gives each case's save a fresh start, and the importer is rebuilt
        // each iteration.
        db->ExecSql(u"delete from equipments"_s);
    }
}

TEST_P(AssetImportTest, NamesFindTheFirstCategoryDepartmentAndStatusOrMarkTheRow)
{
    AddCata(1, u"1."_s, u"机床"_s, 2);
    // Two categories share the name 机床. Id 2 has the lower SlfId, so it is the one found, and A1
    // gets CataId 2.
    AddCata(2, u"2."_s, u"机床"_s, 1); // the same name, earlier in position order
    AddCata(3, u"3."_s, u"车辆"_s, 3);
    AddDept(1, u"1."_s, u"生产部"_s, 1);
    TAssetImporter importer;
    Build(importer,
          Sheet({ u"设备编号"_s, u"设备分类"_s, u"使用部门"_s, u"设备状况"_s },
                { { S(u"A1"), S(u"机床"), S(u"生产部"), S(u"在用") },
                  { S(u"A2"), S(u"飞机"), S(u"生产部"), S(u"在用") },
                  { S(u"A3"), S(u"车辆"), S(u"后勤部"), S(u"坏了") },
                  { S(u"A4"), QVariant(), QVariant(), QVariant() } }));
    // Reasons within one row are joined by "; " in target order. Empty cells are not looked up, so
    // A4 has no reason.
    EXPECT_EQ(Reasons(importer),
              (QStringList { QString(), u"设备分类: 没有名为“飞机”的设备分类"_s,
                             u"使用部门: 没有名为“后勤部”的部门; 设备状况: 没有名为“坏了”的设备状况"_s, QString() }));
    EXPECT_EQ(importer.RejectedCount(), 2);

    // rejected rows hold the save back: nothing is stored
    EXPECT_EQ(importer.Save(false), 0);
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 0);

    // a name mended in the rows clears its mark
    const qint64 third = importer.Report().value(2).Row;
    // SetRowValue checks the row again at once: the department mark goes and the status mark
    // stays.
    importer.SetRowValue(third, TAssetImporter::TargetIndex(u"使用部门"_s), S(u"生产部"));
    EXPECT_EQ(importer.RejectReason(third), u"设备状况: 没有名为“坏了”的设备状况"_s);
    // An empty status is not looked up, so the last reason clears.
    importer.SetRowValue(third, TAssetImporter::TargetIndex(u"设备状况"_s), QVariant());
    EXPECT_EQ(importer.RejectReason(third), QString());

    // skipped, the row still rejected stays out; the others go in
    EXPECT_EQ(importer.Save(true), 3);
    // A3's empty status and A4's empty names are stored as null, shown here as 0. Addman receives
    // the operator's login.
    EXPECT_EQ(Column(u"select Code || ':' || coalesce(CataId, 0) || ':' || coalesce(UseDeptId, 0) || ':' || "
                     u"coalesce(StatusId, 0) || ':' || Addman from equipments order by Id"_s),
              (QStringList { u"A1:2:1:1:zhang"_s, u"A3:3:1:0:zhang"_s, u"A4:0:0:0:zhang"_s }));
    EXPECT_EQ(Count(u"select count(*) from equipments where AddTime is null"_s), 0);
}

TEST_P(AssetImportTest, NewRowsTakeTheNextIdsInSheetOrderAfterRemovedRows)
{
    // With 50 rows present, the first new key is 51.
    AddEquipment(1, 50);
    TAssetImporter importer;
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 103; ++i)
        rows.push_back({ QVariant(u"N%1"_s.arg(i)), QVariant(u"新设备"_s) });
    Build(importer, Sheet({ u"设备编号"_s, u"设备名称"_s }, rows));
    // three rows removed on the way leave 100
    const auto built = importer.Report();
    // Positions 0, 50 and 102 of the saved copy are N1, N51 and N103. The copy is used because
    // RemoveRow changes Report().
    for (int removed : { 0, 50, 102 })
        importer.RemoveRow(built.value(removed).Row);
    ASSERT_EQ(importer.RowCount(), 100);
    // The 100 rows take ids 51 to 150 in sheet order. N2 to N50 take positions 0 to 48, so N52
    // lands at position 49.
    EXPECT_EQ(importer.Save(false), 100);

    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 150);
    EXPECT_EQ(Count(u"select min(Id) from equipments where Code like 'N%'"_s), 51);
    EXPECT_EQ(Count(u"select max(Id) from equipments where Code like 'N%'"_s), 150);
    const QStringList codes = Column(u"select Code from equipments where Id > 50 order by Id"_s);
    EXPECT_EQ(codes.first(), u"N2"_s);
    EXPECT_EQ(codes.value(49), u"N52"_s); // N51 was removed
    EXPECT_EQ(codes.last(), u"N102"_s); // N103 was removed
    EXPECT_FALSE(codes.contains(u"N1"_s));
    EXPECT_EQ(importer.SavedIds().first(), 51);
    EXPECT_EQ(importer.SavedIds().last(), 150);
}

TEST_P(AssetImportTest, RowsOutsideTheOperatorsPrefixOrDepartmentsAreRejected)
{
    AddDept(1, u"1."_s, u"生产部"_s, 1);
    AddDept(2, u"1.3."_s, u"一车间"_s, 2);
    AddDept(3, u"2."_s, u"行政部"_s, 3);
    TCodeRightData limited = UnrestrictedCodeRight(u"zhang"_s);
    limited.Prefix = u"A"_s;
    TDeptData production;
    production.Id = 1;
    production.Code = u"1."_s;
    production.Name = u"生产部"_s;
    limited.Depts = { production };
    TAssetImporter importer;
    // This right is given to the importer's set directly; the global right stays unrestricted.
    importer.Set()->SetCodeRight(limited);
    Build(importer,
          Sheet({ u"设备编号"_s, u"使用部门"_s },
                { { S(u"A01"), S(u"一车间") },
                  { S(u"B01"), S(u"生产部") },
                  { S(u"a02"), S(u"行政部") },
                  { S(u"A03"), QVariant() },
                  { QVariant(), S(u"生产部") } }));
    // 一车间 (code 1.3.) passes with only 生产部 (code 1.) in Depts. "a02" fails the prefix, so the
    // prefix check is case-sensitive. A limited operator must fill the department, and an empty
    // code fails the prefix check.
    EXPECT_EQ(Reasons(importer),
              (QStringList { QString(), u"设备编号: 您只能导入编号以“A”开头的设备"_s,
                             u"设备编号: 您只能导入编号以“A”开头的设备; 使用部门: “行政部”不是您可管理的部门"_s,
                             u"使用部门: 您只能导入您可管理的部门的设备,请填写使用部门"_s,
                             u"设备编号: 您只能导入编号以“A”开头的设备"_s }));
    EXPECT_EQ(importer.Save(true), 1);
    EXPECT_EQ(Column(u"select Code from equipments"_s), QStringList { u"A01"_s });
}

TEST_P(AssetImportTest, AFailureMidwayRollsBackEveryRow)
{
    AddEquipment(1, 50);
    TAssetImporter importer;
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({ QVariant(u"N%1"_s.arg(i)) });
    // Five rows, whose keys would be 51 to 55.
    Build(importer, Sheet({ u"设备编号"_s }, rows));
    // the key of the third row is taken by another insert in the same transaction
    TNewKeys::SetReadHook([](TDatabase &d, const QString &table) {
        if (table == u"equipments")
            d.ExecSql(u"insert into equipments(Id, Code) values(53, 'X')"_s);
    });
    EXPECT_THROW(importer.Save(false), EDatabaseError);
    TNewKeys::SetReadHook({});
    // The count is back to 50: the first two rows and the hook's own Id 53 were rolled back
    // together.
    EXPECT_EQ(Count(u"select count(*) from equipments"_s), 50);
    EXPECT_EQ(Count(u"select max(Id) from equipments"_s), 50);
    // A failed save records no ids.
    EXPECT_TRUE(importer.SavedIds().isEmpty());

    // the rows are kept and go in once the obstacle is gone
    EXPECT_EQ(importer.Save(false), 5);
    EXPECT_EQ(Count(u"select max(Id) from equipments"_s), 55);
}

TEST_P(AssetImportTest, TheCommandNeedsTheImportRight)
{
    TAssetImporter importer;
    int runs = 0;
    // The wizard replaces the interactive step. Run returns its result, and runs counts the calls.
    TAssetImporter::SetWizard([&runs](TAssetImporter &) {
        ++runs;
        return true;
    });
    EXPECT_TRUE(importer.Run());
    op.Rights = RightsText({ Rights::AssetAdd });
    // Without the import right, Run throws EAbort after the denial message and never reaches the
    // wizard, so runs stays at 1.
    EXPECT_THROW(importer.Run(), EAbort);
    EXPECT_EQ(prompter->LastText(), u"\r\n对不起,您没有该功能的操作权限,请与管理员联系(121).\t"_s);
    EXPECT_EQ(runs, 1);
    // Resets the wizard so later tests do not run this lambda.
    TAssetImporter::SetWizard({});
}

// Instantiates the parameterized fixture so every TEST_P above runs.
ZQ_INSTANTIATE_ENGINES(AssetImportTest);
