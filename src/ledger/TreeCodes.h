#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// What the department tree and the category tree share: how a tree read in
// position order is put together again, how positions and path codes follow
// from the display order, and how texts are fitted to their columns.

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
