/*
 * Tests TReportTemplate, which expands a mustache-style template into HTML from named variables
 * and data sets. The fixture builds a two-row list as d0 and a one-row criteria set as d1, and
 * adds the standard company and operator variables. Each test then expands text against them. The
 * cases cover values, totals, sections over rows, fields and cells, the set u that answers unknown
 * names, escaping of every value, code images, money and yes/no formatting, and the messages for
 * empty or broken templates.
 */
#include "proj/ReportTemplate.h"

#include "data/DataSet.h"
#include "data/Errors.h"
#include "proj/Company.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A small list as the ledger gives it: a key, texts, numbers, a date, and a
// masked column whose real value is concealed behind its display copy.
class ReportTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Id's visible flag is false, so the template cannot reach it by name, as {{Id}} below
        // shows.
        list.AddField(TFieldType::Integer, u"Id"_s, 0, false);
        code = list.AddField(TFieldType::WideString, u"Code"_s, 30, true, u"设备编号"_s);
        qty = list.AddField(TFieldType::Integer, u"Qty"_s, 0, true, u"数量"_s);
        value = list.AddField(TFieldType::Float, u"Value"_s, 0, true, u"原值"_s);
        value->SetDecimals(2);
        buyDate = list.AddField(TFieldType::DateTime, u"BuyDate"_s, 0, true, u"购置日期"_s);
        partNo = list.AddField(TFieldType::WideString, u"PartNo"_s, 50, false, u"型号规格"_s);
        // PartNo holds the real value and is both concealed and hidden. PartNo1 shares its label
        // and holds the masked copy that reports print.
        partNo->SetConcealed(true);
        partNo1 = list.AddField(TFieldType::WideString, u"PartNo1"_s, 50, true, u"型号规格"_s);
        list.CreateDataSet();
        addRow(u"A-01"_s, 2, 100.5, QDateTime(QDate(2021, 3, 1), QTime(0, 0)));
        addRow(u"B-02"_s, 3, 50.25, QDateTime(QDate(2020, 1, 5), QTime(8, 30)));

        criteria.AddField(TFieldType::WideString, u"DeptName"_s, 30, true, u"部门"_s);
        criteria.CreateDataSet();
        criteria.Append();
        criteria.FieldByName(u"DeptName"_s)->SetAsString(u"机修车间"_s);
        criteria.Post();

        company.CompanyName = u"澄衡重工"_s;
        company.Tel = u"0571-1234"_s;
        company.Address = u"杭州"_s;
        company.Zip = u"310000"_s;
        // The standard variables give the company fields, the operator's name and login, and the
        // date and time as separate variables u_Date and u_Time.
        rep.AddStandardVariables(company, u"张三"_s, u"zhangsan"_s, QDateTime(QDate(2026, 5, 4), QTime(9, 8, 7)));
        // Sets added as a list are named by position: list becomes d0 and criteria d1.
        rep.AddDataSets({ &list, &criteria });
    }

    void addRow(const QString &c, int q, double v, const QDateTime &d)
    {
        list.Append();
        code->SetAsString(c);
        qty->SetAsInteger(q);
        value->SetAsFloat(v);
        buyDate->SetAsDateTime(d);
        partNo->SetAsString(u"secret"_s);
        partNo1->SetAsString(u"***"_s);
        list.Post();
    }

    TDataSet list;
    TDataSet criteria;
    TField *code = nullptr;
    TField *qty = nullptr;
    TField *value = nullptr;
    TField *buyDate = nullptr;
    TField *partNo = nullptr;
    TField *partNo1 = nullptr;
    TCompany company;
    TReportTemplate rep;
};

TEST_F(ReportTemplateTest, VariablesAndDataSetsReachTheText)
{
    const QString html
        = rep.Expand(u"<p>{{u_Company}} {{u_Tel}} {{u_Address}} {{u_Zip}} {{u_Operator}} "
                     "{{u_Date}} {{u_Time}} {{u.u_Company}}</p>"
                     "<p>{{d1.DeptName}}</p><table>{{#d0.rows}}<tr><td>{{Code}}</td><td>{{Qty}}"
                     "</td><td>{{Value}}</td><td>{{BuyDate}}</td><td>{{PartNo1}}|{{PartNo}}|{{Id}}"
                     "</td></tr>{{/d0.rows}}</table>"
                     "<p>{{d0.count}} {{d0.sum_Qty}} {{d0.sum_Value}} {{d0.Code}} [{{d0.sum_Code}}]</p>"_s);
    // Value prints with its two decimals. A midnight time prints as the date only, other times
    // with the time. Hidden and concealed fields give nothing. d0.Code is the first row's value,
    // and a sum over a text column is empty.
    EXPECT_EQ(html,
              u"<p>澄衡重工 0571-1234 杭州 310000 张三 2026-05-04 09:08:07 澄衡重工</p>"
              "<p>机修车间</p><table>"
              "<tr><td>A-01</td><td>2</td><td>100.50</td><td>2021-03-01</td><td>***||</td></tr>"
              "<tr><td>B-02</td><td>3</td><td>50.25</td><td>2020-01-05 08:30:00</td><td>***||</td></tr>"
              "</table><p>2 5 150.75 A-01 []</p>"_s);
    // the rows follow the list's sort, as the operator sees them
    list.SetSortText(u"Code DESC"_s);
    // Re-sorting the list changes the next expansion, so the rows are read in the list's current
    // order each time.
    EXPECT_EQ(rep.Expand(u"{{#d0.rows}}{{Code}};{{/d0.rows}}"_s), u"B-02;A-01;"_s);
}

TEST_F(ReportTemplateTest, TheUserSetAnswersANameItDoesNotKnowWithTheName)
{
    const struct
    {
        QString tag, expected;
    } cases[] = {
        { u"{{u.u_Operator}}"_s, u"张三"_s },
        { u"{{u.u_Login}}"_s, u"zhangsan"_s },
        { u"{{u_Login}}"_s, u"zhangsan"_s },
        { u"{{u.设备}}"_s, u"设备"_s },
        { u"{{u.Unknown}}"_s, u"Unknown"_s },
        { u"{{#u.Unknown}}[shown]{{/u.Unknown}}"_s, u"[shown]"_s },
        { u"{{#d0.rows}}{{u.Name}}{{/d0.rows}}"_s, u"NameName"_s },
        { u"{{u.a<b>}}"_s, u"a&lt;b&gt;"_s },
        // only the set "u" answers so; other unknown names stay empty
        { u"[{{Unknown}}][{{d0.Unknown}}][{{x.Unknown}}]"_s, u"[][][]"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(rep.Expand(c.tag), c.expected) << c.tag.toStdString();

    // an operator without a name is shown by the login name
    TReportTemplate unnamed;
    // An empty operator name falls back to the login.
    unnamed.AddStandardVariables(company, QString(), u"li"_s, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    EXPECT_EQ(unnamed.Expand(u"{{u_Operator}}/{{u_Login}}"_s), u"li/li"_s);
}

TEST_F(ReportTemplateTest, AnEmptyCompanyFieldIsOneBlankAndEmptyNamesAreIgnored)
{
    // A variable with no name is dropped, while an empty value is kept as a single blank, as
    // u_Extra shows.
    rep.AddVariable(QString(), u"x"_s);
    rep.AddVariable(u"u_Extra"_s, QString());
    // Fax is not set on the company, so u_Fax is one blank as well.
    EXPECT_EQ(rep.Variable(u"u_Fax"_s), u" "_s);
    EXPECT_EQ(rep.Expand(u"[{{u_Fax}}][{{u_Extra}}][{{u.u_Fax}}]"_s), u"[ ][ ][ ]"_s);
}

TEST_F(ReportTemplateTest, AListWithoutRowsRenders)
{
    TDataSet empty;
    empty.AddField(TFieldType::WideString, u"Code"_s, 30);
    empty.AddField(TFieldType::Float, u"Value"_s);
    empty.CreateDataSet();
    TDataSet closed;
    closed.AddField(TFieldType::Integer, u"Qty"_s);
    TReportTemplate r;
    r.AddDataSets({ &empty, &closed });
    // A set with no rows shows the inverted section, counts 0, sums to 0 and gives an empty first
    // value. A set whose dataset was never created counts 0 too.
    EXPECT_EQ(r.Expand(u"<table>{{#d0.rows}}<tr><td>{{Code}}</td></tr>{{/d0.rows}}</table>"
                       "{{^d0.rows}}无记录{{/d0.rows}} {{d0.count}} {{d0.sum_Value}} [{{d0.Code}}] {{d1.count}}"_s),
              u"<table></table>无记录 0 0 [] 0"_s);
}

TEST_F(ReportTemplateTest, ASectionOnACriterionShowsOnlyWhenItIsFilled)
{
    TDataSet filter;
    filter.AddField(TFieldType::WideString, u"DeptName"_s, 30, true);
    filter.AddField(TFieldType::DateTime, u"Date1"_s, 0, true);
    filter.AddField(TFieldType::WideString, u"Keyword"_s, 30, true);
    filter.CreateDataSet();
    filter.Append();
    filter.FieldByName(u"DeptName"_s)->SetAsString(u"机修车间"_s);
    filter.FieldByName(u"Keyword"_s)->SetAsString(QString());
    filter.Post();
    TReportTemplate r;
    r.AddDataSet(u"d1"_s, &filter);
    const QString text = u"{{#d1.DeptName}}部门:{{d1.DeptName}};{{/d1.DeptName}}"
                         "{{#d1.Date1}}日期:{{d1.Date1}};{{/d1.Date1}}"
                         "{{#d1.Keyword}}关键字:{{d1.Keyword}};{{/d1.Keyword}}"
                         "{{^d1.Date1}}不限日期{{/d1.Date1}}[{{d1.Keyword}}]"_s;
    // A section shows only when its field has a value: the unset date and the empty keyword stay
    // hidden, and the inverted date section shows.
    EXPECT_EQ(r.Expand(text), u"部门:机修车间;不限日期[]"_s);
}

TEST_F(ReportTemplateTest, AnEmptyOrBrokenTemplateIsRefusedWithAMessage)
{
    const struct
    {
        QString text;
        QString message;
    } cases[] = {
        { QString(), u"报表模板是空的，请先设计模板再打印。"_s },
        { u"  \r\n\t "_s, u"报表模板是空的，请先设计模板再打印。"_s },
        { u"<table>{{#d0.rows}}<tr></tr></table>"_s, u"报表模板有误"_s },
        { u"{{#d0.rows}}{{/d1.rows}}"_s, u"报表模板有误"_s },
    };
    for (const auto &c : cases) {
        try {
            rep.Expand(c.text);
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const EZqError &e) {
            EXPECT_TRUE(e.Message().startsWith(c.message)) << e.Message().toStdString();
        }
    }
}

TEST_F(ReportTemplateTest, EveryValueIsEscaped)
{
    // Each non-empty line of the test data file that does not start with # is one text. More are
    // appended so the total exceeds 20.
    QFile file(QStringLiteral(CHENGHENG_TESTDATA "/hostile-texts.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList texts;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.startsWith('#') && !line.isEmpty())
            texts << QString::fromUtf8(line);
    texts << u"<script>alert(1)</script>"_s << u"\"><img src=\"file:///etc/passwd\">"_s << u"{{u_Operator}}"_s
          << u"a & b &amp; &lt;"_s << u"</td></tr></table><h1>x"_s;
    ASSERT_GT(texts.size(), 20);

    for (const QString &t : texts) {
        TDataSet ds;
        TField *f = ds.AddField(TFieldType::WideString, u"Code"_s, 0);
        ds.CreateDataSet();
        ds.Append();
        f->SetAsString(t);
        ds.Post();
        TReportTemplate r;
        r.AddVariable(u"u_Company"_s, t);
        r.AddDataSet(u"d0"_s, &ds);
        // Each text goes through four forms: double braces, triple braces, a row section and an
        // ampersand tag. Each output must hold no angle bracket or quote, and unescaping it must
        // give the text back unchanged, so a stored {{u_Operator}} is never expanded a second
        // time.
        const QString html
            = r.Expand(u"{{u_Company}}\n{{{u_Company}}}\n{{#d0.rows}}{{Code}}{{/d0.rows}}\n{{&d0.Code}}"_s);
        EXPECT_FALSE(html.contains(u'<') || html.contains(u'>') || html.contains(u'"') || html.contains(u'\''))
            << t.toStdString();
        EXPECT_EQ(TReportTemplate::UnescapeHtml(html), QStringList({ t, t, t, t }).join(u'\n')) << t.toStdString();
    }
}

TEST_F(ReportTemplateTest, CodeSectionsBecomeImageReferencesOfTheirText)
{
    rep.AddVariable(u"u_Hostile"_s, u"\"><img src=\"http://x/y.png\"> 中#?"_s);
    // Each qrcode or barcode section becomes an image whose source is the scheme, a colon and the
    // expanded text percent-encoded.
    EXPECT_EQ(rep.Expand(u"{{#d0.rows}}{{#qrcode}}{{Code}}{{/qrcode}}{{/d0.rows}}"_s),
              u"<img src=\"qr:A-01\"><img src=\"qr:B-02\">"_s);
    const QString html = rep.Expand(u"{{#barcode}} {{u_Hostile}} {{/barcode}}"_s);
    // The spaces around the barcode's text are trimmed before encoding. Quotes, markup and
    // non-ASCII characters are all percent-encoded, so the text cannot close the attribute.
    EXPECT_EQ(html, u"<img src=\"code128:%22%3E%3Cimg%20src%3D%22http%3A%2F%2Fx%2Fy.png%22%3E%20%E4%B8%AD%23%3F\">"_s);
    EXPECT_EQ(TReportTemplate::CodeReference(u"qr"_s, u"A B"_s), u"qr:A%20B"_s);
}

TEST_F(ReportTemplateTest, FieldsAndCellsListTheShownColumnsOfASet)
{
    // The label carries angle brackets to show that labels are escaped in the field list.
    qty->SetDisplayLabel(u"数量<件>"_s);
    TDataSet empty;
    empty.AddField(TFieldType::WideString, u"Code"_s, 30, true, u"编号"_s);
    empty.AddField(TFieldType::Float, u"Value"_s, 0, true, u"金额"_s);
    empty.CreateDataSet();
    rep.AddDataSet(u"d2"_s, &empty);
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        // hidden and concealed fields are not listed; labels are escaped
        { u"{{#d0.fields}}[{{name}}|{{label}}]{{/d0.fields}}"_s,
          u"[Code|设备编号][Qty|数量&lt;件&gt;][Value|原值][BuyDate|购置日期][PartNo1|型号规格]"_s },
        { u"{{#d0.fields}}{{#numeric}}{{name}} {{/numeric}}{{/d0.fields}}"_s, u"Qty Value "_s },
        { u"{{#d0.rows}}<tr>{{#cells}}<td>{{value}}</td>{{/cells}}</tr>{{/d0.rows}}"_s,
          u"<tr><td>A-01</td><td>2</td><td>100.50</td><td>2021-03-01</td><td>***</td></tr>"
          "<tr><td>B-02</td><td>3</td><td>50.25</td><td>2020-01-05 08:30:00</td><td>***</td></tr>"_s },
        { u"{{#d0.rows}}{{Code}}:{{#cells}}{{name}}{{#numeric}}#{{/numeric}};{{/cells}}|{{/d0.rows}}"_s,
          u"A-01:Code;Qty#;Value#;BuyDate;PartNo1;|B-02:Code;Qty#;Value#;BuyDate;PartNo1;|"_s },
        // outer names stay reachable inside a cell
        { u"{{#d1.rows}}{{#cells}}{{u_Company}}/{{value}}{{/cells}}{{/d1.rows}}"_s, u"澄衡重工/机修车间"_s },
        { u"{{#d1.fields}}{{label}}{{/d1.fields}}: {{#d1.rows}}{{#cells}}{{value}}{{/cells}}{{/d1.rows}}"_s,
          u"部门: 机修车间"_s },
        // a set without rows still lists its fields
        { u"{{#d2.fields}}<th>{{label}}</th>{{/d2.fields}}{{#d2.rows}}<tr>{{#cells}}x{{/cells}}</tr>{{/d2.rows}}"_s,
          u"<th>编号</th><th>金额</th>"_s },
        // the first value of a row is its heading
        { u"{{#d0.rows}}{{#cells}}{{#first}}[{{value}}]{{/first}}{{/cells}}{{/d0.rows}}"_s, u"[A-01][B-02]"_s },
        // a template that changes its delimiters still sees every field
        { u"{{=<% %>=}}<%#d0.rows%><%Code%>,<%Qty%>;<%/d0.rows%><%d0.sum_Qty%>"_s, u"A-01,2;B-02,3;5"_s },
    };
    // fields lists the visible, non-concealed columns with name, label and a numeric flag, which
    // is set for Qty and Value. cells gives the same columns for each row, with value, name,
    // numeric and first, and outer names stay reachable inside.
    for (const auto &c : cases)
        EXPECT_EQ(rep.Expand(c.text), c.expected) << c.text.toStdString();
}

TEST_F(ReportTemplateTest, MoneyPrintsWithTwoDecimalsAndSeparators)
{
    const struct
    {
        QString text, expected;
    } cases[] = {
        { u"56730"_s, u"56,730.00"_s },
        { u"7086.71"_s, u"7,086.71"_s },
        { u"6336.6"_s, u"6,336.60"_s },
        { u"514470810.0"_s, u"514,470,810.00"_s },
        { u"999.995"_s, u"1,000.00"_s },
        { u"-1234567.5"_s, u"-1,234,567.50"_s },
        { u"-0.001"_s, u"0.00"_s },
        { u"0"_s, u"0.00"_s },
        { u" 1,234.5 "_s, u"1,234.50"_s },
        { u"1234.5(3)"_s, u"1,234.50(3)"_s },
        // texts that are no amount stay as they are
        { QString(), QString() },
        { u"***"_s, u"***"_s },
        { u"2号车间"_s, u"2号车间"_s },
        { u"1e5"_s, u"1e5"_s },
    };
    // MoneyText rounds to two decimals (999.995 gives 1,000.00) and groups thousands with commas.
    // An amount that rounds to zero loses its sign, surrounding spaces are trimmed, and a trailing
    // bracket is kept. Text that is not a plain amount, 1e5 among it, comes back unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(TReportTemplate::MoneyText(c.text), c.expected) << c.text.toStdString();

    // the section formats what it expands to, a total as well as a value
    EXPECT_EQ(rep.Expand(u"{{#d0.rows}}{{#money}}{{Value}}{{/money}};{{/d0.rows}}"
                         "{{#money}}{{d0.sum_Value}}{{/money}}|{{#money}}{{d1.DeptName}}{{/money}}"_s),
              u"100.50;50.25;150.75|机修车间"_s);
}

TEST_F(ReportTemplateTest, AYesNoValuePrintsAsYesOrNoAndAnUnsetOneAsNothing)
{
    TDataSet filter;
    TField *returned = filter.AddField(TFieldType::Boolean, u"IsReturn"_s, 0, true, u"已归还"_s);
    TField *checked = filter.AddField(TFieldType::Boolean, u"Checked"_s, 0, true, u"已审核"_s);
    TField *own = filter.AddField(TFieldType::Boolean, u"Own"_s, 0, true, u"自有"_s);
    // The display values give true first and false second, so false prints the second one.
    own->SetDisplayValues(u"自有;外借"_s);
    filter.CreateDataSet();
    filter.Append();
    returned->SetAsBoolean(false);
    own->SetAsBoolean(false);
    filter.Post();
    TReportTemplate report;
    report.AddDataSet(u"d1"_s, &filter);
    const QString text = u"[{{d1.IsReturn}}][{{d1.Checked}}][{{d1.Own}}]{{#d1.IsReturn}}+{{/d1.IsReturn}}"
                         "{{#d1.rows}}{{#cells}}{{value}},{{/cells}}{{/d1.rows}}"_s;
    // An unset yes/no prints nothing. A set false still counts as filled, so the IsReturn section
    // shows even though the value is no.
    EXPECT_EQ(report.Expand(text), u"[否][][外借]+否,,外借,"_s);
    filter.Edit();
    returned->SetAsBoolean(true);
    checked->SetAsBoolean(false);
    filter.Post();
    EXPECT_EQ(report.Expand(text), u"[是][否][外借]+是,否,外借,"_s);
}

TEST_F(ReportTemplateTest, Show1AnswersTheStoredSettingElseOne)
{
    // With nothing stored, every Show1 section expands to 1.
    EXPECT_EQ(rep.Expand(u"{{#Show1}}Code,1{{/Show1}}{{#Show1}}Qty 2{{/Show1}}"_s), u"11"_s);
    rep.SetDisplaySetting(u"Code1"_s, 0);
    // The section text Code,1 answers the setting stored as Code1, which is 0, while Code,2 has no
    // setting and answers 1.
    EXPECT_EQ(rep.Expand(u"{{#Show1}}Code,1{{/Show1}}{{#Show1}}Code,2{{/Show1}}"_s), u"01"_s);
    // Called directly, Show1 answers 1 because no setting is stored for Qty with number 7.
    EXPECT_EQ(rep.Show1(u"Qty"_s, 7), 1);
}

} // namespace
