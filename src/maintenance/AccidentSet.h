#pragma once

#include "data/CustomWhere.h"
#include "data/RecordSet.h"
#include "ledger/CodeRight.h"

#include <QString>
#include <QVariant>
#include <memory>

// One accident report (table accidents) with the display values read beside
// it: the item's code, name, model and maker and the department's code and
// name. Id 0 or less: never saved.
struct TAccidentData
{
    int Id = 0;
    QString Code;
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
    QString AssetManufactory;
    int AccDeptId = 0; // 0: none
    QString AccDeptCode;
    QString AccDeptName;
    QString AccFixplace;
    QString AccFunctionary;
    QString AccStatus;
    QString Reportman;
    QVariant AccDate; // date-time; Null when empty
    QString AccClass;
    QString AccBrief;
    QString Invests;
    QString AccProp;
    QVariant AccMoney; // number; Null when empty
    QString Summery;
    int RowVer = 0; // the row's version when it was read (see RowVersion)
};

// Criteria of the accident list. The department and category codes match
// with their sub-departments and sub-categories; the end date takes in its
// whole day; level and nature match exactly. AccDeptId is carried for the
// windows but narrows nothing.
class TAccidentWhere : public TCustomWhere
{
public:
    TAccidentWhere();

    TField *IdFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AccDeptIdFld;
    TField *AccDeptCodeFld;
    TField *EquicataCodeFld;
    TField *AccDate1Fld;
    TField *AccDate2Fld;
    TField *AccPropFld;
    TField *AccClassFld;
    TField *AccMoney1Fld;
    TField *AccMoney2Fld;
    TField *KeywordFld; // description, investigation or summary
    TField *IsRepairedFld; // true: with repair orders, false: without, Null: both

    // The conditions in their fixed order, each starting with " and ", after
    // the values still pending in bound controls were taken.
    TConditionBuilder Conditions();
};

// The accident reports with their item, department and category, narrowed
// by the filter published as Where and by the operator's limits: reports of
// equipment outside the operator's code prefix or departments (the item's
// using department) do not list, and the model and the maker read masked
// (their columns concealed) where the operator may not see them.
class TAccidentSet : public TQuerySet
{
    std::unique_ptr<TAccidentWhere> m_where;
    TCodeRightData m_codeRight;

public:
    static constexpr int NoLimit = -1;

    explicit TAccidentSet(TDatabase *db = nullptr);
    ~TAccidentSet() override;

    TAccidentWhere *const Where;

    TField *IdFld;
    TField *CodeFld;
    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *AssetNameFld;
    TField *AssetPartnoFld;
    TField *AssetManufactoryFld;
    TField *AccDeptNameFld;
    TField *AccFixplaceFld;
    TField *AccFunctionaryFld;
    TField *AccDateFld;
    TField *AccClassFld;
    TField *AccBriefFld;
    TField *InvestsFld;
    TField *AccPropFld;
    TField *AccMoneyFld;
    TField *SummeryFld;

    // The logged-in operator's limits apply unless the owner sets others.
    void SetCodeRight(const TCodeRightData &right) { m_codeRight = right; }
    const TCodeRightData &CodeRight() const { return m_codeRight; }

    // Reads the reports the filter lets through: with a limit above 0 the
    // newest that many, newest first; otherwise all of them in no order of
    // their own. Answers the record count.
    int Open(int limit = NoLimit);

    // The current row; an empty record when the set is closed.
    TAccidentData AsData() const;
    // Copies the record into the current row, which the caller has put into
    // edit or insert state; nothing reaches the database.
    void SetData(const TAccidentData &d);

    // One report with its display values; true when it was found (else the
    // record is empty), whatever its item; masked as in the list.
    static bool LoadData(int id, TAccidentData &d);
    // Inserts (Id 0 or less) or updates the report. A new one gets its key
    // and its number "SGBG" followed by the server's time stamp, unique
    // among the reports; Id and Code then hold them; one whose item was
    // deleted meanwhile throws EZqError. An update keeps the number and is
    // written only while the report is unchanged since it was read (else
    // EStaleRow, nothing written). A department of 0 or less is stored as
    // none. RowVer then holds the row's version. True when one row was
    // written.
    static bool SaveData(TAccidentData &d);
    // Deletes the report while it is still at version; its repair orders
    // stay. True when one row went, false when it was gone already;
    // EStaleRow when it changed.
    static bool DeleteData(int id, int version);
    static bool SeekId(int &id, int direction);
    // The number of repair orders raised from the report.
    static int RepairCount(int id);

private:
    TField *m_accDeptIdFld;
    TField *m_accDeptCodeFld;
    TField *m_reportmanFld;
    TField *m_accStatusFld;
    TField *m_rowVerFld;
};

// The accident list window's set: keeps its cached rows in step with an
// editor opened from it, without reading the database again.
class TAccidentList : public TAccidentSet
{
public:
    using TAccidentSet::TAccidentSet;

    // After a save: the row of the report shows the record at once; a new
    // report is added as a row at the end.
    void Saved(const TAccidentData &d);
    // After a delete: drops the cached row of the report.
    void Deleted(int id);
    // One row back (forward); false, with the id untouched, when the set is
    // closed or empty or the cursor already stood on the first (last) row.
    bool PriorId(int &id) { return step(false, id); }
    bool NextId(int &id) { return step(true, id); }

private:
    bool step(bool forward, int &id);
};

// The rules around the accident reports' class operations: rights and the
// confirmation of a delete.
class TAccident
{
public:
    static bool Load(int id, TAccidentData &d) { return TAccidentSet::LoadData(id, d); }
    // Right 128.
    static bool Save(TAccidentData &d);
    // Right 128, then the question, which names the repair orders raised from
    // the report when there are any (they stay, without their source).
    static bool Delete(const TAccidentData &d);
    static bool Seek(int &id, int direction) { return TAccidentSet::SeekId(id, direction); }

    // Right 135: opening the accident list.
    static bool CanOpenList();
    // Right 155: printing reports.
    static bool CanPrint();
};
