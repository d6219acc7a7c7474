// A workstation of the approval race: on a connection of its own it writes
// transfers and status changes of the given items, each from the item's
// values as it reads them, and approves each at once. Another workstation
// may have changed the item in between; then the approval must fail.
//
//   approve_worker <connection> <worker number> <rounds> <item id>...
//   approve_worker <connection> approve move|state <request id> [wait]
//   approve_worker <connection> save move <request id> <place after>
//
// The second form only approves one request that is already written; with
// "wait" it reads the request, prints "loaded" and approves it once a line
// arrives on its input, so that several workstations approve what they all
// read before any of them wrote. The third form reads a transfer, prints
// "loaded", waits for a line on its input, prints "saving" and saves the
// transfer with the new place after it.
// Prints one line per request: "<kind> <id> <asset> applied|refused|saved",
// or "<kind> <id> <asset> stale" followed by "text <words>" when the request
// had changed since it was read, and "error <text>" when something failed;
// the exit code is 0 when nothing did.

#include "changes/MoveSet.h"
#include "changes/StateSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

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

Approval::TStamp Approver(const QString &name)
{
    return { name, u"auditor"_s, GDatabase->ServerNow() };
}

// Waits until the test lets this workstation go on.
void WaitForGo()
{
    Say(u"loaded"_s);
    std::string line;
    std::getline(std::cin, line);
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
    if (args.at(2) == u"approve" || args.at(2) == u"save") {
        const bool isMove = args.at(3) == u"move";
        const int id = args.at(4).toInt();
        const QString head = u"%1 %2 0 "_s.arg(args.at(3)).arg(id);
        try {
            if (args.at(2) == u"save") {
                TMoveData m;
                if (!TMoveSet::LoadData(id, m))
                    throw EZqError(u"transfer not found"_s);
                WaitForGo();
                Say(u"saving"_s);
                m.Fixplace2 = args.value(5);
                Say(head + (TMoveSet::SaveData(m) ? u"saved"_s : u"refused"_s));
            } else {
                bool done = false;
                TMoveData m;
                TStateData st;
                done = isMove ? TMoveSet::LoadData(id, m) : TStateSet::LoadData(id, st);
                if (args.value(5) == u"wait")
                    WaitForGo();
                if (done)
                    done = isMove ? TMoveSet::CheckData(m, Approver(u"审核员"_s))
                                  : TStateSet::CheckData(st, Approver(u"审核员"_s));
                Say(head + (done ? u"applied"_s : u"refused"_s));
            }
        } catch (const EStaleRow &e) {
            Say(head + u"stale"_s);
            Say(u"text "_s + e.Message().simplified());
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
                    const QString stamp = Stamp(m);
                    Say(u"move "_s + stamp + (TMoveSet::CheckData(m, Approver(name)) ? u" applied"_s : u" refused"_s));
                } else {
                    TStateData s;
                    s.AssetId = asset;
                    s.StateId1 = item.StatusId.toInt();
                    s.StateId2 = tag;
                    s.Billman = name;
                    if (!TStateSet::SaveData(s))
                        throw EZqError(u"status change not saved"_s);
                    QThread::usleep(500 * (tag % 7));
                    const QString stamp = Stamp(s);
                    Say(u"state "_s + stamp
                        + (TStateSet::CheckData(s, Approver(name)) ? u" applied"_s : u" refused"_s));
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
