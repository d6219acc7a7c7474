/*
 * Implements the tree helpers: numbering a tree from its parents, rebuilding parents from stored
 * SlfId and PrtId pairs, cutting texts and reporting the cuts, and the checks a list or tree save
 * runs before it writes.
 */
#include "TreeCodes.h"

#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/ZqLib.h"

#include <QHash>

using namespace Qt::StringLiterals;

TTreePositions RenumberTree(const QList<int> &parents)
{
    TTreePositions out;
    out.reserve(parents.size());
    for (qsizetype i = 0; i < parents.size(); ++i) {
        const int parent = parents.at(i);
        // Example: parents -1, 0, 1, -1 give codes "1.", "1.2.", "1.2.3." and "4." with PrtIds 0,
        // 1, 2, 0.
        if (parent < -1 || parent >= i)
            throw EZqError(u"树的结构不正确: 第 %1 项的上级不在它之前."_s.arg(i + 1));
        TTreePosition p;
        p.SlfId = int(i) + 1;
        p.PrtId = 0;
        p.Code = u"%1."_s.arg(p.SlfId);
        if (parent >= 0) {
            const TTreePosition &up = out.at(parent);
            p.PrtId = up.SlfId;
            p.Code = up.Code + u"%1."_s.arg(p.SlfId);
        }
        out << p;
    }
    return out;
}

namespace {

// The first of the candidates in display order of the forest built so far.
// Only needed when several placed rows share a position number.
int firstInDisplayOrder(const QList<int> &candidates, const QList<int> &roots, const QList<QList<int>> &children)
{
    // Roots and children are pushed in reverse, so nodes pop in depth-first display order.
    QList<int> stack;
    for (qsizetype i = roots.size() - 1; i >= 0; --i)
        stack << roots.at(i);
    while (!stack.isEmpty()) {
        const int node = stack.takeLast();
        if (candidates.contains(node))
            return node;
        const QList<int> &kids = children.at(node);
        for (qsizetype i = kids.size() - 1; i >= 0; --i)
            stack << kids.at(i);
    }
    return candidates.first();
}

} // namespace

QList<int> TreeParentsOf(const QList<std::pair<int, int>> &rows)
{
    const qsizetype n = rows.size();
    QList<int> parents(n, -1);
    QList<QList<int>> children(n);
    QList<int> roots;
    QHash<int, QList<int>> placedBySlf; // rows already placed, by their SlfId
    for (qsizetype i = 0; i < n; ++i) {
        const auto [slf, prt] = rows.at(i);
        int parent = -1;
        // Rows are placed in order, so only earlier rows can be parents. Example: (1,0), (2,1),
        // (3,1) give -1, 0, 0, as no row has SlfId 0.
        const auto found = placedBySlf.constFind(prt);
        if (found != placedBySlf.constEnd())
            parent = found->size() == 1 ? found->first() : firstInDisplayOrder(*found, roots, children);
        parents[i] = parent;
        if (parent < 0)
            roots << int(i);
        else
            children[parent] << int(i);
        // Rows that share a SlfId are all kept, in order.
        placedBySlf[slf] << int(i);
    }
    return parents;
}

void FitText(QString &text, int width, const QString &label, QStringList &cuts)
{
    if (CutToWidth(text, width))
        cuts << u"%1超过 %2 个字, 保存为 \"%3\""_s.arg(label, QString::number(width), text);
}

void ShowCuts(const QStringList &cuts)
{
    if (cuts.isEmpty())
        return;
    ShowInfo(u"下列内容太长, 已截断后保存:\r\n"_s + cuts.join(u"\r\n"_s));
}

void CheckCodeWidth(const QString &code, const QString &name)
{
    // Counts UTF-16 units, so a code of exactly TreeTextWidth passes.
    if (code.size() <= TreeTextWidth)
        return;
    throw EZqError(
        u"\"%1\" 的层次太深, 编码 %2 超过了 %3 个字符, 无法保存."_s.arg(name, code, QString::number(TreeTextWidth)));
}

QString KeepList(const QList<int> &ids)
{
    // Example: ids 3, 0, 7 give "-1, 3, 7".
    QString keep = u"-1"_s;
    for (int id : ids)
        if (id > 0)
            keep += u", %1"_s.arg(id);
    return keep;
}

QString ListChangedText()
{
    return u"列表已被其他工作站修改,您的改动没有保存。请重新打开后再修改。"_s;
}

QString NamedStaleText(const QString &name, const QString &text)
{
    return u"\"%1\" "_s.arg(name) + text;
}

void CheckTreeRows(TDatabase *db, const QString &table, const QSet<int> &read, const QHash<int, QString> &kept)
{
    TRecordSet stored(db);
    // the table name is one of our own, never outside input
    stored.OpenSql(u"select Id from %1"_s.arg(table));
    QSet<int> present;
    const TDataSet *ds = stored.DataSet();
    // Every stored id must have been read; one added elsewhere refuses the save before the kept
    // rows are looked at.
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const int id = ds->CellValue(i, 0).toInt();
        if (!read.contains(id))
            throw EStaleRow(ListChangedText(), false);
        present.insert(id);
    }
    // A kept row missing from the table refuses the save with its name.
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        if (!present.contains(it.key()))
            throw EStaleRow(NamedStaleText(it.value(), RowVersion::GoneText()), false);
}
