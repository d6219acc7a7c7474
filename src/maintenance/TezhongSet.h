#pragma once

#include "data/CustomWhere.h"
#include "data/RecordSet.h"
#include "ledger/CodeRight.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

// A period unit of inspections (table careunits): Code is "d" (day), "ww"
// (week), "m" (month) or "yyyy" (year), Name what the user sees.
struct TCareUnitData
{
    int Id = 0;
    QString Code;
    QString Name;
};
using TCareUnitDatas = QList<TCareUnitData>;

class TCareUnitSet
{
public:
    // Every unit, in the order the table gives them.
    static TCareUnitDatas LoadAll();
};

// The date an inspection falls due: last plus count units of the unit with
// the code (d, ww, m, yyyy). A month or a year that lands past the end of a
// month is clamped to its last day (31 Jan + 1 month = 28 or 29 Feb, 29 Feb
// + 1 year = 28 Feb). Null without a last inspection or for an unknown unit.
QVariant NextCheckDate(const QVariant &last, int count, const QString &unitCode);

// The inspection settings of one item of special equipment (table tezhongs)
// with the item's values and its latest inspection read beside them.
struct TTezhongData
{
    int AssetId = 0;
    QString AssetCode;
    QString AssetName;
    QString AssetPartno;
    QString AssetUseDept;
    QString AssetFixplace;
    QString AssetFunctionary;
    QString Checktype;
    QString UseCode;
    QString Designer;
    QString Manufactory;
    QString Installer;
    QVariant FactoryDate; // date-times; Null when empty
    QVariant UseDate;
    int Checkdays = 0;
    TCareUnitData DaysUnit;
    QString Careman;
    QString Remarks;
    QString CheckPeriod; // the count followed by the unit's name ("2周")
    QVariant LastChkId; // integer; Null without an inspection
    QVariant LastChkdate;
    QVariant NextChkdate; // see NextCheckDate
    int RowVer = -1; // the row's version when it was read; -1: the item had no settings
};

// Criteria of the special-equipment list. The due-date criteria are carried
// but narrow nothing: the due date is computed per row, not by the query.
class TTezhongWhere : public TCustomWhere
{
public:
    TTezhongWhere();

    TField *AssetIdFld;
    TField *AssetCodeFld;
    TField *VldDate1Fld;
    TField *VldDate2Fld;
    TField *VldaysFld;

    TConditionBuilder Conditions();
};

// The items of special equipment with their settings, latest inspection and
// due date, in item order.
// The items' model and maker follow the operator's access record as it stands
// when the set is created: a value he may not see reads as the mask and its
// field is concealed.
class TTezhongSet : public TQuerySet
{
    std::unique_ptr<TTezhongWhere> m_where;
    TCodeRightData m_codeRight;

public:
    explicit TTezhongSet(TDatabase *db = nullptr);
    ~TTezhongSet() override;

    TTezhongWhere *const Where;

    TField *AssetIdFld;
    TField *CheckPeriodFld;
    TField *LastChkdateFld;
    TField *NextChkdateFld;

    // Reads the items the filter lets through; answers the record count.
    int Open();
    // The current row; an empty record when the set is closed.
    TTezhongData AsData() const;

    // The settings of one item; true when it has them (else the record is
    // empty).
    static bool LoadData(int assetId, TTezhongData &d);
    // Updates the item's settings as read (RowVer 0 or more) while they are
    // unchanged since, or inserts them (RowVer -1) while the item exists and
    // has none; the latest inspection is never written here. Refused (false,
    // nothing written) when the period unit does not exist; settings changed,
    // deleted or written meanwhile throw EStaleRow, a deleted item EZqError,
    // with nothing written. RowVer then holds the row's version. True when
    // one row was written.
    static bool SaveData(TTezhongData &d);
    // Deletes the item's settings while they are still at version; false
    // when they were gone already, EStaleRow when they changed.
    static bool DeleteData(int assetId, int version);
    // Records an inspection of the item (its number, date and inspector) and
    // makes it the item's latest, both in one transaction, while its settings
    // are still at version (else EStaleRow, nothing written); checkupId then
    // holds the inspection's key and version the settings' new version.
    // False, with nothing written, when the item has no settings (version
    // -1).
    static bool AddCheckup(int assetId, int &version, const QString &chkCode, const QVariant &chkDate,
                           const QString &chkman, int &checkupId);

private:
    QVariant rowNextDate(qint64 row) const;
    QVariant rowCheckPeriod(qint64 row) const;

    TField *m_assetCataFld;
    TField *m_assetCodeFld;
    TField *m_assetNameFld;
    TField *m_assetPartnoFld;
    TField *m_assetUseDeptFld;
    TField *m_assetFixplaceFld;
    TField *m_assetFunctionaryFld;
    TField *m_checktypeFld;
    TField *m_useCodeFld;
    TField *m_designerFld;
    TField *m_manufactoryFld;
    TField *m_factoryDateFld;
    TField *m_installerFld;
    TField *m_useDateFld;
    TField *m_checkdaysFld;
    TField *m_daysUnitIdFld;
    TField *m_daysUnitCodeFld;
    TField *m_daysUnitNameFld;
    TField *m_lastChkIdFld;
    TField *m_caremanFld;
    TField *m_remarksFld;
    TField *m_rowVerFld;
};

// The rules around the inspection settings: rights, the confirmation of a
// delete and the refusal of a period without a unit.
class TTezhong
{
public:
    static bool Load(int assetId, TTezhongData &d) { return TTezhongSet::LoadData(assetId, d); }
    // Right 163; a period unit that does not exist is refused with
    // NoUnitText.
    static bool Save(TTezhongData &d);
    // Right 164, then the question.
    static bool Delete(int assetId, int version);
    // Right 163: records an inspection ("登记检验").
    static bool AddCheckup(int assetId, int &version, const QString &chkCode, const QVariant &chkDate,
                           const QString &chkman, int &checkupId);
    // Right 165: opening the settings.
    static bool CanOpen();

    static QString NoUnitText();
};
