#pragma once

#include "EquiKind.h"
#include "EquiStatus.h"
#include "data/CustomWhere.h"

#include <QList>
#include <QString>

// Equipment ids handed from the pending lists to the ledger filter.
using TAssetIdArray = QList<int>;

// The filter of the equipment ledger. Every criterion that is not empty
// narrows the list: texts by containment, department and category codes by
// prefix (a node with everything under it), the choice lists by equality.
// Three lists live beside the row: the statuses the equipment may have, the
// marks of which it must carry at least one, and the ids to show.
class TAssetWhere : public TCustomWhere
{
public:
    TAssetWhere();

    TField *AstIdFld;
    TField *CodeFld;
    TField *EqiNameFld;
    TField *PartNoFld;
    TField *MainCodeFld;
    TField *AbcKindFld;
    TField *KindNameFld;
    TField *KindCalcFld; // the names of Kinds, for display only
    TField *ChkAcptFld;
    TField *StateNameFld;
    TField *StateCalcFld; // the names of Status, for display only
    TField *CataCodeFld;
    TField *DeptCodeFld;
    TField *FixPlaceFld;
    TField *ManufactoryFld;
    TField *FactoryCodeFld;
    TField *FundSourceFld;
    TField *FunctionaryFld;
    TField *BuyDate1Fld;
    TField *BuyDate2Fld;
    TField *RemarkFld;
    TField *FinanceTypeFld;
    TField *Str1Fld;
    TField *Str2Fld;
    TField *Str3Fld;
    TField *Str4Fld;
    TField *Str5Fld;
    TField *Str6Fld;
    TField *KeywordFld;
    TField *TezhongIfFld; // null: any; true: with inspection records; false: without

    const REquiStatus &Status() const { return m_status; }
    void SetStatus(const REquiStatus &status);
    const TEquikindDatas &Kinds() const { return m_kinds; }
    void SetKinds(const TEquikindDatas &kinds);
    const TAssetIdArray &AssetIds() const { return m_assetIds; }
    void SetAssetIds(const TAssetIdArray &ids);

    // The status names and the mark names, each joined with ", ".
    QString StateText() const;
    QString KindText() const;

    // A fresh empty row and empty lists.
    void Clear() override;

    // Whether the operator sees the model and the maker (both, unless the
    // ledger says otherwise before it opens). The model and maker criteria and
    // the keyword compare a hidden one with the text shown in its place, never
    // with the stored value: a search must not tell what it hides.
    void SetShownValues(bool partNo, bool manufactory);

    // Appends the conditions of the filled criteria, in their fixed order, to
    // the ledger's condition (tables e equipments, k equicatas, d department,
    // a equistatus). Call FlushEdits first.
    void AddConditions(TConditionBuilder &c) const;

private:
    void refreshCalculated();

    bool m_partNoShown = true;
    bool m_manufactoryShown = true;

    REquiStatus m_status;
    TEquikindDatas m_kinds;
    TAssetIdArray m_assetIds;
};

// The filter of the accessories list (r accessories joined to e equipments).
class TAccessoriesWhere : public TCustomWhere
{
public:
    TAccessoriesWhere();

    TField *IdFld;
    TField *AssetIdFld; // the criterion AstId: the accessories of one piece of equipment
    TField *ProductNameFld;
    TField *PartNoFld;
    TField *MadeinFld;
    TField *ClassAFld;
    TField *F11Fld; // lower bound of the first number column
    TField *F12Fld; // upper bound of the first number column
    TField *AssetCodeFld;
    TField *AssetNameFld;

    // Appends the conditions of the filled criteria in their fixed order.
    // Call FlushEdits first.
    void AddConditions(TConditionBuilder &c) const;
};
