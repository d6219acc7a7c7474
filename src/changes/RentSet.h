#pragma once

#include "ChangeSet.h"
#include "ledger/CodeRight.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// One rental (table rents) with the equipment's code, name and model. A
// rental is out until its return date is filled in; it is never approved.
struct TRentData : TChangeData
{
    QVariant RentDate; // date of the contract; Null when empty
    QString Lessee;
    QString Linkman;
    QString Linktel;
    QVariant BeginDate; // first day of the rental; Null when empty
    QVariant EndDate; // last day of the rental; Null when empty
    QString ContractCode;
    double DayPrice = 0;
    double TotalFund = 0;
    QString Handman;
    QString Contents;
    QString Notes;
    QVariant ReturnDate; // Null while the item is out

    // Days of the rental, both ends counted (one day when it begins and ends
    // on the same day); 0 when a date is missing or the end lies before the
    // beginning. Computed, never stored.
    int RentDays() const;
    // The rent of those days at the price per day. Computed, never stored.
    double Rent() const { return RentDays() * DayPrice; }
};

// The choices of the list's option box, in the order it offers them.
enum class TRentOption {
    Any, // 不限
    DueThisWeek, // 本周到期
    Overdue, // 超期未还
    Returned, // 所有已归还
    Out, // 所有未归还
};

// The quick labels of the rental list.
enum class TRentLabel {
    SignedThisMonth, // 本月签约
    Out, // 租赁中
    DueThisWeek, // 本周到期
};

// Criteria of the rental list. The lessee's text also matches the contact
// person and the contact details; texts match literally wherever they stand.
class TRentWhere : public TChangeWhere
{
public:
    TRentWhere();

    TField *LesseeFld;
    TField *RentDate1Fld;
    TField *RentDate2Fld;
    TField *EndDate1Fld;
    TField *EndDate2Fld;
    TField *ReturnDate1Fld;
    TField *ReturnDate2Fld;
    TField *IsReturnFld; // true: returned, false: still out, Null: both

    // Applies the option box after the other criteria were copied in:
    // "due this week" replaces the end dates by the week (Sunday to Saturday)
    // of today, "overdue" sets the latest end date to today; both and "out"
    // keep only rentals still out, "returned" only those back.
    void ApplyOption(TRentOption option, const QDate &today = QDate::currentDate());
    // Clears every criterion and sets the label's: "signed this month" the
    // contract dates of the month of today, "out" the rentals still out, "due
    // this week" as the option of that name.
    void ApplyLabel(TRentLabel label, const QDate &today = QDate::currentDate());

private:
    void AddConditions(TConditionBuilder &c) const override;
};

// The rentals with their equipment, narrowed by the filter published as
// Where and by what the operator may see of the equipment ledger: rentals of
// equipment outside the operator's code prefix or departments do not list,
// and the model reads masked where the operator may not see it.
class TRentSet : public TChangeSet
{
public:
    explicit TRentSet(TDatabase *db = nullptr);

    TRentWhere *const Where;

    TField *RentDateFld;
    TField *LesseeFld;
    TField *LinkmanFld;
    TField *LinktelFld;
    TField *BeginDateFld;
    TField *EndDateFld;
    TField *ContractCodeFld;
    TField *DayPriceFld;
    TField *TotalFundFld;
    TField *HandmanFld;
    TField *ContentsFld;
    TField *NotesFld;
    TField *ReturnDateFld;

    // The current row; an empty record when the set is closed.
    TRentData AsData() const;

    // The number of rentals under a quick label, within the operator's limits.
    static int LabelCount(TRentLabel label, const QDate &today = QDate::currentDate());

    // Reads one rental with its equipment; true exactly when it exists. The
    // model reads masked when the logged-in operator may not see it.
    static bool LoadData(int id, TRentData &data);
    // Inserts a rental whose Id is 0 or less (its Id then holds the new
    // key), only while its item exists (else EStaleRow with AssetAttach::GoneText),
    // else updates it while it is unchanged since it was read (else
    // EStaleRow, nothing written); RowVer then holds the row's version. True
    // exactly when one row was written.
    static bool SaveData(TRentData &data);
    // Deletes the rental while it is still at version; true exactly when one
    // row went, false when it was gone already; EStaleRow when it changed.
    static bool DeleteData(int id, int version);
    // Directions of SeekId.
    enum { SeekFirst = 0, SeekPrior = 1, SeekNext = 2, SeekLast = 3 };
    // The smallest key, the largest below id, the smallest above it or the
    // largest key of the whole table; id becomes 0 when there is none. True
    // whenever the query answered.
    static bool SeekId(int &id, int direction);
};

// The business side of rentals: rights and the delete question around the
// set's class operations. Rentals are never approved. A missing right shows
// its message and abandons the command (EAbort).
class TRent
{
public:
    static bool Load(int id, TRentData &data) { return TRentSet::LoadData(id, data); }
    // Right 157, then SaveData.
    static bool Save(TRentData &data);
    // Right 157, then the question; DeleteData on OK, false on Cancel.
    static bool Delete(const TRentData &data);
    static bool Seek(int &id, int direction) { return TRentSet::SeekId(id, direction); }

    // Right 156: opening the rental list.
    static bool CanOpenList();
    // Right 158: printing one rental.
    static bool CanPrint();
};
