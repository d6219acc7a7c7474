/*
 * Builds the ledger filter row and turns its filled fields into SQL conditions. The constructor
 * declares one field per criterion, two calculated display fields and six spare text fields, then
 * opens the one-row data set. The status, kind and id lists are held beside the row, and setting
 * either of the first two repaints the current record so the calculated texts follow.
 * AddConditions appends a clause per filled criterion to a TConditionBuilder, comparing hidden
 * model and maker columns with the text shown in their place. TAccessoriesWhere does the same for
 * the accessories list, with two bounds on a number column.
 */
#include "AssetWhere.h"

#include "CodeRight.h"
#include "proj/OptionLabels.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Calculated display texts are declared wider than a filter row keeps them.
constexpr int CalcTextSize = 250;
// The calculated fields get the smaller of the two sizes, 140.
constexpr int FilterTextLimit = 140;

bool filled(const TField *f)
{
    // Both null and an empty string count as no criterion.
    return !f->IsNull() && !f->AsString().isEmpty();
}

// Whether the text shown in place of a hidden value contains the criterion,
// as like would find it.
bool shownContains(const TField *f)
{
    return HiddenValueText().contains(f->AsString(), Qt::CaseInsensitive);
}

// A containment criterion on a value that may be hidden: on a hidden one it
// holds for every row or for none, as the shown text decides.
void containsMaybeHidden(TConditionBuilder &c, const QString &column, const TField *f, bool shown)
{
    // When the value is shown, this is an ordinary containment test. When it is hidden and the
    // criterion is empty, no clause is added and all rows pass. When it is hidden and the
    // criterion is filled, a shown text that contains it would match every row, so no clause is
    // added; otherwise 1=0 keeps no row.
    if (shown)
        c.Contains(column, f);
    else if (filled(f) && !shownContains(f))
        c.Raw(u" and 1=0"_s);
}

} // namespace

TAssetWhere::TAssetWhere()
{
    using T = TFieldType;
    AstIdFld = AddField(T::Integer, u"AstId"_s, true);
    CodeFld = AddFieldDef(T::WideString, u"Code"_s, 50, true, u"设备编号"_s);
    EqiNameFld = AddFieldDef(T::WideString, u"EqiName"_s, 50, true, u"设备名称"_s);
    PartNoFld = AddFieldDef(T::WideString, u"PartNo"_s, 50, true, u"型号规格"_s);
    MainCodeFld = AddFieldDef(T::WideString, u"MainCode"_s, 50, true, u"主机编号"_s);
    AbcKindFld = AddFieldDef(T::String, u"AbcKind"_s, 50, true);
    KindNameFld = AddFieldDef(T::String, u"KindName"_s, 50, true);
    // The text is computed from m_kinds on each read rather than stored, which is why SetKinds
    // repaints the record.
    KindCalcFld = m_dataSet->AddCalcField(
        T::WideString, u"KindCalc"_s, [this](std::size_t) { return QVariant(KindText()); }, true);
    KindCalcFld->SetSize(std::min(CalcTextSize, FilterTextLimit));
    ChkAcptFld = AddFieldDef(T::WideString, u"ChkAcpt"_s, 50, true, u"验收情况"_s);
    StateNameFld = AddFieldDef(T::WideString, u"StateName"_s, 50, true, u"设备状况"_s);
    StateCalcFld = m_dataSet->AddCalcField(
        T::WideString, u"StateCalc"_s, [this](std::size_t) { return QVariant(StateText()); }, true);
    StateCalcFld->SetSize(std::min(CalcTextSize, FilterTextLimit));
    CataCodeFld = AddFieldDef(T::WideString, u"CataCode"_s, 50, true);
    DeptCodeFld = AddFieldDef(T::WideString, u"DeptCode"_s, 50, true);
    FixPlaceFld = AddFieldDef(T::WideString, u"FixPlace"_s, 50, true, u"安装地点"_s);
    ManufactoryFld = AddFieldDef(T::WideString, u"Manufactory"_s, 50, true, u"制造厂家"_s);
    FactoryCodeFld = AddFieldDef(T::WideString, u"FactoryCode"_s, 50, true, u"出厂编号"_s);
    FundSourceFld = AddFieldDef(T::WideString, u"FundSource"_s, 50, true, u"资金来源"_s);
    FunctionaryFld = AddFieldDef(T::WideString, u"Functionary"_s, 50, true, u"操作员"_s);
    BuyDate1Fld = AddField(T::DateTime, u"BuyDate1"_s, true);
    BuyDate2Fld = AddField(T::DateTime, u"BuyDate2"_s, true);
    RemarkFld = AddFieldDef(T::WideString, u"Remark"_s, 50, true, u"备注"_s);
    FinanceTypeFld = AddFieldDef(T::WideString, u"FinanceType"_s, 50, true, u"财务类别"_s);
    // Pointers to the members let one loop assign Str1Fld..Str6Fld with the labels
    // LedgerStrLabel(1)..LedgerStrLabel(6).
    TField **spare[] = { &Str1Fld, &Str2Fld, &Str3Fld, &Str4Fld, &Str5Fld, &Str6Fld };
    for (int i = 0; i < 6; ++i)
        *spare[i] = AddFieldDef(T::WideString, u"Str%1"_s.arg(i + 1), 50, true, LedgerStrLabel(i + 1));
    KeywordFld = AddFieldDef(T::WideString, u"Keyword"_s, 50, true);
    TezhongIfFld = AddField(T::Boolean, u"TezhongIf"_s, false);
    // The data set is opened only after every field, the calculated ones included, has been
    // declared.
    Open();
}

void TAssetWhere::SetStatus(const REquiStatus &status)
{
    m_status = status;
    refreshCalculated();
}

void TAssetWhere::SetKinds(const TEquikindDatas &kinds)
{
    m_kinds = kinds;
    refreshCalculated();
}

void TAssetWhere::SetAssetIds(const TAssetIdArray &ids)
{
    // No calculated field shows the ids, so nothing is repainted.
    m_assetIds = ids;
}

QString TAssetWhere::StateText() const
{
    QStringList names;
    for (const TEquiStateData &s : m_status)
        names << s.Name;
    return names.join(u", "_s);
}

QString TAssetWhere::KindText() const
{
    QStringList names;
    for (const TEquikindData &k : m_kinds)
        names << k.KindName;
    return names.join(u", "_s);
}

void TAssetWhere::Clear()
{
    // The base resets the row first, then the lists are cleared and the record repainted so the
    // calculated texts empty too.
    TCustomWhere::Clear();
    m_status.clear();
    m_kinds.clear();
    m_assetIds.clear();
    refreshCalculated();
}

void TAssetWhere::refreshCalculated()
{
    TDataSet *ds = m_dataSet.get();
    // recordChanged takes a 0-based row. With no current record, an inactive set or disabled
    // controls, there is nothing to repaint.
    if (ds->Active() && ds->RecNo() > 0 && !ds->ControlsDisabled())
        emit ds->recordChanged(ds->RecNo() - 1);
}

void TAssetWhere::SetShownValues(bool partNo, bool manufactory)
{
    m_partNoShown = partNo;
    m_manufactoryShown = manufactory;
}

void TAssetWhere::AddConditions(TConditionBuilder &c) const
{
    c.Equal(u"e.Id"_s, AstIdFld);
    c.Contains(u"e.Code"_s, CodeFld);
    c.Contains(u"EqiName"_s, EqiNameFld);
    containsMaybeHidden(c, u"PartNo"_s, PartNoFld, m_partNoShown);
    c.Contains(u"MainCode"_s, MainCodeFld);
    c.Equal(u"ChkAcpt"_s, ChkAcptFld);
    c.Equal(u"AbcKind"_s, AbcKindFld);
    c.Contains(u"Kinds"_s, KindNameFld);
    c.Equal(u"a.Name"_s, StateNameFld);
    // the ids of the lists are integers of our own, written as numbers
    if (!m_status.isEmpty()) {
        QStringList ids;
        for (const TEquiStateData &s : m_status)
            ids << QString::number(s.IdValue());
        // Statuses with ids 2 and 5 give " and StatusId in (2, 5)", so a row with any one of them
        // matches.
        c.Raw(u" and StatusId in ("_s + ids.join(u", "_s) + u')');
    }
    if (!m_kinds.isEmpty()) {
        QStringList tests;
        for (const TEquikindData &k : m_kinds)
            tests << QString(u"Kinds like "_s + c.Bind(QString(u'%' + EscapeLike(k.KindName) + u'%')) + LikeEscape);
        c.Raw(u" and ("_s + tests.join(u" or "_s) + u')');
    }
    if (!m_assetIds.isEmpty()) {
        QStringList ids;
        for (int id : m_assetIds)
            ids << QString::number(id);
        c.Raw(u" and e.Id in ("_s + ids.join(u", "_s) + u')');
    }
    // Prefix matching takes in a department or category together with everything under it.
    if (filled(DeptCodeFld))
        c.StartsWith(u"d.Code"_s, DeptCodeFld->AsString());
    if (filled(CataCodeFld))
        c.StartsWith(u"k.Code"_s, CataCodeFld->AsString());
    c.Contains(u"FixPlace"_s, FixPlaceFld);
    containsMaybeHidden(c, u"Manufactory"_s, ManufactoryFld, m_manufactoryShown);
    c.Contains(u"FactoryCode"_s, FactoryCodeFld);
    c.Equal(u"FundSource"_s, FundSourceFld);
    c.Equal(u"Functionary"_s, FunctionaryFld);
    c.DateFrom(u"BuyDate"_s, BuyDate1Fld);
    c.DateTo(u"BuyDate"_s, BuyDate2Fld);
    c.Contains(u"Remark"_s, RemarkFld);
    c.Equal(u"FinanceType"_s, FinanceTypeFld);
    const TField *spare[] = { Str1Fld, Str2Fld, Str3Fld, Str4Fld, Str5Fld, Str6Fld };
    for (int i = 0; i < 6; ++i)
        c.Equal(u"Str%1"_s.arg(i + 1), spare[i]);
    // the keyword searches what the list shows: a hidden column shows the
    // same text on every row, which either holds the keyword or not
    QStringList keywordColumns { u"e.Code"_s, u"e.EqiName"_s };
    if (m_partNoShown)
        keywordColumns << u"e.PartNo"_s;
    if (m_manufactoryShown)
        keywordColumns << u"e.Manufactory"_s;
    keywordColumns << u"e.Remark"_s;
    // A hidden column shows HiddenValueText() on every row. If that text holds the keyword, every
    // row matches and the keyword adds no clause; otherwise the hidden columns are simply left out
    // of the search.
    const bool hiddenShowsKeyword
        = (!m_partNoShown || !m_manufactoryShown) && filled(KeywordFld) && shownContains(KeywordFld);
    if (!hiddenShowsKeyword)
        c.Keyword(keywordColumns, KeywordFld);
    // Null adds nothing; true keeps equipment that has a row in tezhongs, and false keeps the
    // rest.
    if (!TezhongIfFld->IsNull()) {
        if (TezhongIfFld->AsBoolean())
            c.Raw(u" and e.Id in (select AssetId from tezhongs)"_s);
        else
            c.Raw(u" and (not e.Id in (select AssetId from tezhongs))"_s);
    }
}

// ---------------------------------------------------------------------------

TAccessoriesWhere::TAccessoriesWhere()
{
    using T = TFieldType;
    IdFld = AddField(T::Integer, u"Id"_s, true);
    AssetIdFld = AddField(T::Integer, u"AstId"_s, true);
    ProductNameFld = AddFieldDef(T::WideString, u"ProductName"_s, 50, true);
    PartNoFld = AddFieldDef(T::WideString, u"PartNo"_s, 50, true);
    MadeinFld = AddFieldDef(T::WideString, u"Madein"_s, 50, true);
    ClassAFld = AddFieldDef(T::WideString, u"ClassA"_s, 50, true);
    F11Fld = AddField(T::Float, u"F11"_s, true);
    F12Fld = AddField(T::Float, u"F12"_s, true);
    AssetCodeFld = AddFieldDef(T::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetNameFld = AddFieldDef(T::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    Open();
}

void TAccessoriesWhere::AddConditions(TConditionBuilder &c) const
{
    // the bounds count with two decimals, as they are shown
    const auto bound = [](const TField *f) { return QVariant(QString::number(f->AsFloat(), 'f', 2).toDouble()); };
    c.Equal(u"r.Id"_s, IdFld);
    c.Equal(u"e.Id"_s, AssetIdFld);
    c.Contains(u"r.ProductName"_s, ProductNameFld);
    c.Contains(u"r.PartNo"_s, PartNoFld);
    c.Contains(u"r.Madein"_s, MadeinFld);
    c.Equal(u"r.ClassA"_s, ClassAFld);
    // Both bounds are inclusive and apply to r.F1, and either may be set alone.
    if (!F11Fld->IsNull())
        c.Raw(u" and r.F1>="_s + c.Bind(bound(F11Fld)));
    if (!F12Fld->IsNull())
        c.Raw(u" and r.F1<="_s + c.Bind(bound(F12Fld)));
    c.Contains(u"e.Code"_s, AssetCodeFld);
    c.Contains(u"e.EqiName"_s, AssetNameFld);
}
