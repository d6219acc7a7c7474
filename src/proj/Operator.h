#pragma once

#include "data/RecordSet.h"

#include <QList>
#include <QString>

// One right the operator editor offers: its name and number.
struct TRightItem
{
    QString Name;
    int Number;
};

// The rights the operator editor offers, in its order: the ledger and
// change-request rights first, then those of the operators window.
const QList<TRightItem> &RightItems();

// Right numbers the commands check.
namespace Rights {
constexpr int Classify = 199, AssetAdd = 118, AssetEdit = 119, AssetDelete = 120, AssetPrint = 159, AssetImport = 121,
              CodeRight = 110, NoteView = 136, NoteEdit = 127, ExtCustomize = 216, RepairView = 132, RepairWrite = 103,
              RepairCheck = 141, RepairPrint = 189, MoveView = 203, MoveEdit = 204, MoveCheck = 206, MovePrint = 205,
              DiscardView = 211, DiscardEdit = 212, DiscardCheck = 214, DiscardPrint = 213, StateView = 207,
              StateEdit = 208, StateCheck = 210, StatePrint = 209, Depts = 108, Statistics = 109, ClearData = 0,
              Backup = 9, Options = 1, DocMenu = 7, Company = 10000, Operators = 100001, Print = 10002,
              PrintDesign = 10003, Export = 10004, Columns = 10008, SaveLayout = 10006, BackupSettings = 10005,
              ToolMenu = 10007, AccidentEdit = 128, Accidents = 135, AccidentPrint = 155, Rentals = 156, RentEdit = 157,
              RentPrint = 158, TezhongSave = 163, TezhongDelete = 164, TezhongOpen = 165;
}

// The rights text: every number enclosed in commas (",199,,118,").
QString RightsText(const QList<int> &numbers);
bool RightsTextHas(const QString &rights, int number);

// An operator: the logged-in one (CurrentOperator) or one being checked.
class TOperator
{
public:
    QString LoginId;
    QString Password; // as stored: a hash, or an old plain password
    QString Name;
    QString Contact;
    QString Note;
    QString Rights;
    int RowVer = 0; // the version of his row when it was read

    // Reads the operator with this login name. The exact name is preferred;
    // otherwise the one operator whose name differs only in letter case. When
    // no single row is found the object keeps its values. Answers whether a
    // row was read.
    bool LoadOperator(const QString &loginId);
    // True when the login name is not empty and the password is the stored
    // one (compared exactly).
    bool CheckPassword(const QString &password) const;
    bool IsSa() const { return LoginId == u"sa"; }
    bool HasRight(int number) const;
    // Without the right: the message with the number, then a silent abort
    // (or false when abort is off).
    bool CheckRight(int number, bool abort = true) const;
    // Stores a new password (hashed) for this operator, only while his row
    // is unchanged since it was read (RowVer, which moves on): a row changed
    // or deleted meanwhile is left alone and EStaleRow says what happened.
    void SetPassword(const QString &password);
    // Replaces a plain stored password by its hash (after a login with it);
    // when the row changed meanwhile the next login does it.
    void UpgradePassword(const QString &typed);
};

extern TOperator *CurrentOperator;
// Makes op the logged-in operator: his rights, and the writer named on every
// row he changes.
void SetCurrentOperator(const TOperator &op);

// The operators of the management windows, "sa" left out.
class TOperatorSet : public TRecordSet
{
public:
    explicit TOperatorSet(TDatabase *db = nullptr);

    TField *UserIdField;
    TField *PasswdField;
    TField *NameField;
    TField *ContactField;
    TField *NoteField;
    TField *RightsField;
    TField *RowVerField; // the version of each row as read

    void Open();
    // The password is hashed before it is stored. A login name that another
    // operator has already, in any letter case, is refused (EDatabaseError
    // with a message saying so), and so is a text longer than its column
    // (EZqError).
    void AddOperator(const QString &loginId, const QString &password, const QString &rights, const QString &note,
                     const QString &contact, const QString &name);
    // An empty password keeps the stored one. Texts longer than their column
    // are refused (EZqError). The row is written only while it still holds
    // the version the set read (then moved on in the cached row); a row
    // changed or deleted meanwhile is left alone and EStaleRow says what
    // happened. An operator the set does not hold is refused (EZqError).
    void UpdateOperator(const QString &loginId, const QString &password, const QString &rights, const QString &note,
                        const QString &contact, const QString &name);
    // Deletes the row while it holds the version the set read, and its
    // cached row: false when it is gone already, EStaleRow (row kept) when it
    // was changed meanwhile.
    bool DeleteOperator(const QString &loginId);

    // The login name of the operator whose name equals this one without
    // regard to letter case, or an empty text.
    QString ExistingLogin(const QString &loginId);

private:
    // Refuses a text longer than its column, naming the field.
    void checkLengths(const QString &loginId, const QString &name, const QString &contact, const QString &note) const;
};
