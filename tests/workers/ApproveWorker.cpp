// A workstation of the approval race: on a connection of its own it writes
// transfers and status changes of the given items, each from the item's
// values as it reads them, and approves each at once. Another workstation
// may have changed the item in between; then the approval must fail.
//
//   approve_worker <connection> <worker number> <rounds> <item id>...
//   approve_worker <connection> approve move|state <request id>
//
// The second form only approves one request that is already written.
// Prints one line per request: "<kind> <id> <asset> applied|refused", and
// "error <text>" when something failed; the exit code is 0 when nothing did.

#include "changes/MoveSet.h"
#include "changes/StateSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct TItem
{
    QVariant UseDeptId, Fixplace, Functionary, StatusId;
};

TItem ReadItem(int id)
{
    GRecordSet->OpenSql(u"select UseDeptId, Fixplace, Functionary, StatusId from equipments where Id=:Id"_s,
                        { Param(u"Id"_s, id) });
    const TDataSet *ds = GRecordSet->DataSet();
    return { ds->Field(0)->Value(), ds->Field(1)->Value(), ds->Field(2)->Value(), ds->Field(3)->Value() };
}

QString Stamp(const TRequestData &d)
{
    return u"%1 %2"_s.arg(d.Id).arg(d.AssetId);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        Say(u"error usage"_s);
        return 2;
    }
    InitDataUnit();
    if (!GDatabase->Connect(args.at(1))) {
        Say(u"error connect"_s);
        return 1;
    }
    if (args.at(2) == u"approve") {
        const bool isMove = args.at(3) == u"move";
        const int id = args.at(4).toInt();
        try {
            bool done = false;
            if (isMove) {
                TMoveData m;
                done = TMoveSet::LoadData(id, m);
                m.Checkman = u"审核员"_s;
                m.CheckTime = GDatabase->ServerNow();
                done = done && TMoveSet::CheckData(m);
            } else {
                TStateData st;
                done = TStateSet::LoadData(id, st);
                st.Checkman = u"审核员"_s;
                st.CheckTime = GDatabase->ServerNow();
                done = done && TStateSet::CheckData(st);
            }
            Say(u"%1 %2 0 %3"_s.arg(args.at(3)).arg(id).arg(done ? u"applied"_s : u"refused"_s));
        } catch (const EZqError &e) {
            Say(u"error "_s + e.Message().simplified());
            return 1;
        }
        DoneDataUnit();
        return 0;
    }
    const int worker = args.at(2).toInt();
    const int rounds = args.at(3).toInt();
    QList<int> items;
    for (int i = 4; i < args.size(); ++i)
        items << args.at(i).toInt();
    const QString name = u"审核员%1"_s.arg(worker);
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int asset : items) {
            // Values after the change that no other request uses, so that a
            // check can tell which request an item's values came from.
            const int tag = worker * 1000 + round * 10 + int(items.indexOf(asset));
            try {
                const TItem item = ReadItem(asset);
                if (round % 2 == 0) {
                    TMoveData m;
                    m.AssetId = asset;
                    m.UseDeptId1 = item.UseDeptId;
                    m.Fixplace1 = item.Fixplace.toString();
                    m.Functionary1 = item.Functionary.toString();
                    m.UseDeptId2 = 1 + tag % 4;
                    m.Fixplace2 = u"地点%1"_s.arg(tag);
                    m.Functionary2 = u"操作员%1"_s.arg(tag);
                    m.Billman = name;
                    if (!TMoveSet::SaveData(m))
                        throw EZqError(u"transfer not saved"_s);
                    QThread::usleep(500 * (tag % 7));
                    m.Checkman = name;
                    m.CheckTime = GDatabase->ServerNow();
                    Say(u"move "_s + Stamp(m) + (TMoveSet::CheckData(m) ? u" applied"_s : u" refused"_s));
                } else {
                    TStateData s;
                    s.AssetId = asset;
                    s.StateId1 = item.StatusId.toInt();
                    s.StateId2 = tag;
                    s.Billman = name;
                    if (!TStateSet::SaveData(s))
                        throw EZqError(u"status change not saved"_s);
                    QThread::usleep(500 * (tag % 7));
                    s.Checkman = name;
                    s.CheckTime = GDatabase->ServerNow();
                    Say(u"state "_s + Stamp(s) + (TStateSet::CheckData(s) ? u" applied"_s : u" refused"_s));
                }
            } catch (const EZqError &e) {
                ++failures;
                Say(u"error "_s + e.Message().simplified());
            }
        }
    }
    DoneDataUnit();
    return failures == 0 ? 0 : 1;
}
