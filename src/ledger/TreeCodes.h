#pragma once

#include "data/NewKeys.h"
#include "data/RowVersion.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

class TDatabase;

// What the department tree and the category tree share: how a tree read in
// position order is put together again, how positions and path codes follow
// from the display order, and how texts are fitted to their columns. And
// what the saves of the trees and of the short lists (statuses, kinds) share:
// only what changed since the editor read the list is written.

// Position of one node: its number in the whole tree (1 upwards in display
// order), its parent's number (0 at top level) and its path code.
struct TTreePosition
{
    int SlfId = 0;
    int PrtId = 0;
    QString Code;
};
using TTreePositions = QList<TTreePosition>;

// Numbers a tree walked depth first. parents[i] is the index of node i's
// parent, which comes before it, or -1 at top level. Node i gets SlfId i + 1,
// its parent's SlfId as PrtId (0 at top level) and the code "%d." of its
// SlfId, placed after the parent's code below the top level; so a code begins
// with the code of every ancestor. A parent index that is not an earlier node
// is refused with an error.
TTreePositions RenumberTree(const QList<int> &parents);

// Puts together a tree read in SlfId order: rows[i] holds (SlfId, PrtId) of
// row i. Each row hangs as the last child under the first node already placed,
// in display order, whose SlfId equals its PrtId; without one it stands at top
// level (so a PrtId naming a later row puts the row at top level). Answers the
// parent row of every row, or -1.
QList<int> TreeParentsOf(const QList<std::pair<int, int>> &rows);

// Width of the text columns of both trees (Code, Name and the short texts).
constexpr int TreeTextWidth = 50;

// Cuts a text to at most width characters (whole characters, a pair of
// surrogates counting as one, as the server counts them). When it was cut, a
// line naming the label and the kept text is added to cuts.
void FitText(QString &text, int width, const QString &label, QStringList &cuts);
// Tells in one information box which texts were cut; nothing when none was.
void ShowCuts(const QStringList &cuts);
// The error raised when a path code does not fit its column (a tree nested
// too deep): nothing is saved.
void CheckCodeWidth(const QString &code, const QString &name);

// The ids of a saved list that stay, as the text of an "in (...)" list: the
// program's own integers only (ids of 0 or less are new rows), starting with
// -1 so the list is never empty.
QString KeepList(const QList<int> &ids);

// ---------------------------------------------------------------------------
// Saving a list that an editor read earlier. Two workstations edit the same
// list: neither may undo what the other saved. So a save writes only what
// changed since its editor read the list, each row on the version it was
// read at (RowVersion): new rows are inserted, changed rows updated, rows
// left out deleted, unchanged rows not written at all. A row that was
// changed or deleted meanwhile, by another workstation or a typed statement,
// refuses the whole save (EStaleRow); the save's transaction then writes
// nothing.

// The words of a save refused because the stored list is no longer the one
// the editor read (a row added elsewhere, an unknown row in the list).
QString ListChangedText();

// What a save of a list has to write, compared with the rows as read.
template<class Data> struct TListChanges
{
    QList<Data> Removed; // read, and left out of the list: to delete
    QList<qsizetype> Changed; // indexes of the list's rows that differ from the row read
    QList<qsizetype> Added; // indexes of the list's new rows (no id yet)
    QList<int> Kept; // the ids of the list's rows that were read
};

// Compares the list with the rows read; idOf answers a row's id (0 or less:
// a new row). A row of the list whose id was not read is refused (EStaleRow
// with ListChangedText), a row listed twice with an error.
template<class Data, class IdOf>
TListChanges<Data> ListChangesOf(const QList<Data> &list, const QList<Data> &read, IdOf idOf)
{
    QHash<int, qsizetype> readAt;
    for (qsizetype i = 0; i < read.size(); ++i)
        readAt.insert(idOf(read.at(i)), i);
    TListChanges<Data> out;
    QSet<int> kept;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int id = idOf(list.at(i));
        if (id <= 0) {
            out.Added << i;
            continue;
        }
        const auto at = readAt.constFind(id);
        if (at == readAt.constEnd())
            throw EStaleRow(ListChangedText(), false);
        if (kept.contains(id))
            throw EZqError(QStringLiteral("保存失败, 没有返回成功值."));
        kept.insert(id);
        out.Kept << id;
        if (!(list.at(i) == read.at(*at)))
            out.Changed << i;
    }
    for (const Data &row : read)
        if (!kept.contains(idOf(row)))
            out.Removed << row;
    return out;
}

// The words of a refused row with the row's name before them.
QString NamedStaleText(const QString &name, const QString &text);

// Runs one conditional write of a list's row: a refusal names the row. A
// list whose row has gone can still be read again, so the refusal never
// counts as a gone record (the editor offers to read the list again).
template<class Write> auto WriteListRow(const QString &name, Write write) -> decltype(write())
{
    try {
        return write();
    } catch (const EStaleRow &e) {
        throw EStaleRow(NamedStaleText(name, e.Message()), false);
    }
}

// Part of a tree's save, inside its transaction before anything is written.
// The positions of a tree are numbered from the editor's whole tree, so a
// row added elsewhere (whose position that numbering does not know) refuses
// the save with ListChangedText; a row the save keeps that was deleted
// elsewhere refuses it with its name and RowVersion's words (not as a gone
// record: the tree can be read again). read: the ids
// the editor read; kept: the names of the read rows the save keeps, by id.
void CheckTreeRows(TDatabase *db, const QString &table, const QSet<int> &read, const QHash<int, QString> &kept);

// CheckTreeRows for the records of a tree's save (read as the editor read
// them, list as it saves them), then the new keys of the added rows, taken
// from keys before any row goes.
template<class TData>
void CheckTreeAndTakeKeys(TDatabase *db, const QString &table, TNewKeys &keys, const QList<TData> &read,
                          QList<TData> &list, const QList<qsizetype> &added)
{
    QSet<int> readIds;
    for (const TData &d : read)
        readIds.insert(d.Id);
    QHash<int, QString> kept;
    for (const TData &d : list)
        if (d.Id > 0)
            kept.insert(d.Id, d.Name);
    CheckTreeRows(db, table, readIds, kept);
    for (const qsizetype i : added)
        list[i].Id = keys.Next();
}
