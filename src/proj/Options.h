#pragma once

#include "data/RecordSet.h"

#include <QList>

// Numbered text rows (table options), addressed by their position in key
// order: captions the user can rename and older pick lists.
class TOptions : public TRecordSet
{
public:
    explicit TOptions(TDatabase *db = nullptr);

    TField *KeyField;
    TField *ListField;

    // Text of the row at a 0-based position; empty beyond the last row.
    QString GetText(int position);
    // Changes the cached row only; SaveAll writes. Ignored beyond the last row.
    void SetText(int position, const QString &text);
    // Writes every cached row's text to the row whose key is its position.
    void SaveAll();
    // Writes the cached texts of these positions only, leaving the other rows
    // as they are stored (other workstations may have changed them).
    void SaveRows(const QList<int> &positions);
};

extern TOptions *GOptions;
