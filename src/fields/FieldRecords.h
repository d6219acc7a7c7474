#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Value records of the user fields: field definitions, the fields of a field
// box and the drop-down lists a field can offer.

// Type codes of user fields (column FldType of table fields).
namespace FieldTypes {
constexpr int Number = 0; // floating point
constexpr int Text = 1; // text of up to 50 characters
constexpr int Date = 2; // date and time
constexpr int Memo = 3; // long text
constexpr int Boolean = 4; // yes / no
constexpr int Integer = 5; // whole number
constexpr int Last = Integer;
} // namespace FieldTypes

// The data table a field set describes: its number (TabId), its name and
// what the user calls it (empty: the name).
struct RTable
{
    int Id = 0;
    QString Name;
    QString Caption;
};

// One field definition, a row of table fields.
struct RField
{
    int Id = 0;
    QString FldName;
    int FldType = 0; // a code of FieldTypes
    QString FldLabel;
    QString FldNote;
    int FldIndex = 0;
    bool IsSystem = false;
    bool IsPhysic = false;
    bool IsVisible = false;
    int PickId = 0; // 0 when the field offers no drop-down list
    // How its editor works: the decimal places a number shows (0 to
    // MaxDecimals), and whether only entries of the drop-down list are taken.
    int Decimals = 0;
    bool PickOnly = false;
    static constexpr int MaxDecimals = 12;
    // The entries of the field's drop-down list, one per line, when loaded
    // together with the field.
    QString PickItem;
};
using RFields = QList<RField>;

// One field placed in a field box, with the positions of its editor and
// caption and the value it holds in the record being edited.
struct RBoxField
{
    int Id = 0; // key of boxfields; 0 or less for a field not stored in the box yet
    RField Field;
    int PosTop = 0;
    int PosLeft = 0;
    int LabelTop = 0;
    int LabelLeft = 0;
    QVariant Value;
};
using RBoxFields = QList<RBoxField>;

// One box as an editing form uses it: the box id, its fields, and the key of
// the record being edited (the key column in Key.Field.FldName, its value in
// Key.Value).
struct REditStyle
{
    int Id = 0;
    RBoxFields Fields;
    RBoxField Key;
    int RowVer = -1; // the version of the record's row as read; -1: it had none
};

// A named drop-down list; Items holds the entries, one per line.
struct RPickItem
{
    int Id = 0;
    QString Label;
    QString Items;
    int RowVer = 0; // the version of the row as read (0 for a new one)
};
using RPickItems = QList<RPickItem>;
