#pragma once

#include <QList>
#include <QString>

class TOptions;

// The captions the user may rename ("标签定义"): the spare columns of the
// equipment ledger and of the accessories. Each caption is the text of one
// option slot; the system keeps one variable per slot, holding its default
// until the slots are loaded. Record sets and windows read the variables when
// they are created, so a renamed caption shows in every window opened after
// the labels were saved.
namespace LabelSlot {
constexpr int LedgerStr1 = 25; // 25 to 30: the ledger's Str1 to Str6
constexpr int LedgerStr7 = 65;
constexpr int LedgerFloat1 = 31; // 31 to 39: Float1 to Float9
constexpr int LedgerDate1 = 40; // 40 to 42
constexpr int AccessoryStr1 = 43; // 43 to 45: the accessories' S1 to S3
constexpr int AccessoryFloat1 = 47; // 47 to 49: F1 to F3
} // namespace LabelSlot

struct TLabelSlot
{
    int Slot;
    QString Default;
};

// Every slot that is loaded, with its default, in slot order.
const QList<TLabelSlot> &LabelSlots();
// The default of a slot; empty for a slot that is no label.
QString DefaultLabel(int slot);

// The current caption of a slot (its default before the slots are loaded).
QString OptionLabel(int slot);
// Every label variable takes the text of its slot; a slot the store does not
// hold keeps its default.
void LoadOptionLabels(TOptions &options);
// Every label variable back to its default.
void ResetOptionLabels();

// The captions by their place, numbered from 1.
QString LedgerStrLabel(int n); // 1 to 7
QString LedgerFloatLabel(int n); // 1 to 9
QString AccessoryStrLabel(int n); // 1 to 3
QString AccessoryFloatLabel(int n); // 1 to 3
