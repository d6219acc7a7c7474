#pragma once

// Field boxes (table editbox): a layout of fields for an editing form. Boxes
// made by the system get ids above 100 (the first is 101).
class TBoxSet
{
public:
    // Makes a new box holding the system fields of the table (placed at 10,
    // 10); joins the transaction that is open, else runs in its own. Answers
    // whether it worked; the new id is written to boxId.
    static bool CreateBox(int tableId, int &boxId);
    // Deletes a box with its fields; true when the box row was deleted.
    static bool DeleteBox(int boxId);
};
