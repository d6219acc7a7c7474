#pragma once

#include "ChangeEditFrm.h"
#include "ledger/AssetSet.h"

class TChangeListFrm;

// Opening the windows of the change records: the main window's menus,
// toolbar and details pane use these. Each kind has at most one list open;
// editors are as many as the user opens. Every window stays above the main
// window.

// Shows the kind's list, or brings the open one to the front. The rental
// list asks for its right first (aborting), each time.
TChangeListFrm *ShowChangeList(TChangeKind kind);
// The kind's open list, or nullptr.
TChangeListFrm *OpenChangeList(TChangeKind kind);
// An editor of the kind, not yet shown; the right to open it is checked
// first (aborting).
TChangeEditFrm *MakeChangeEditor(TChangeKind kind);
// An editor on the saved record with the key; nullptr (and a message) when
// there is none.
TChangeEditFrm *OpenChange(TChangeKind kind, int id);
// An editor on a new record for the equipment.
TChangeEditFrm *NewChange(TChangeKind kind, const TAssetData &asset);
