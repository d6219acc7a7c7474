/*
 * Writes a reproducible sample company into a database with no equipment yet, all inside one
 * transaction. TDemoWriter::Run checks the equipment table under its new-key lock, then writes
 * departments, categories with field boxes, equipment kinds, pick lists, the company and the
 * ledger, each step reading what earlier ones kept in members: department positions, leaf
 * categories, kind names and status keys. With history on, writeEquipment passes each piece to
 * planHistory, which only queues records in memory. writeHistory then plans rentals, accidents and
 * inspections, sorts each queue by bill time and inserts them under consecutive keys.
 */
#include "DemoData.h"

#include "DemoCatalog.h"
#include "PickListSet.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/NewKeys.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace DemoCatalog;

namespace {

// Purchases spread over these years; requests and repairs end a little later.
const QDate FirstBuyDay(2005, 1, 1);
const QDate LastBuyDay(2026, 10, 15);
// The last day any request, repair, rental, accident or inspection may fall on; approvalTime,
// addRepair and the date draws clamp to it.
const QDate HistoryEnd(2026, 12, 10);

// Positions of the statuses of a new database, looked up by name.
enum TStatusIndex { sxInUse, sxSpare, sxIdle, sxSealed, sxRepair, sxToScrap, sxScrapped, sxCount };

// Marks, in the order of the kinds table (names are listed in that order).
enum TKindIndex {
    // Order matters: kindsOf keeps at most two marks and scans from here, so a critical or special
    // mark wins over the later ones.
    kdCritical,
    kdSpecial,
    kdImported,
    kdPrecise,
    kdMeasuring,
    kdLarge,
    kdNumeric,
    kdPower,
    kdSaving,
    kdEnvironment,
    kdCount
};

// A deterministic source of everything random in the sample.
class TRandom
{
public:
    // The same seed always gives the same sequence of draws from the engine, so a fill with equal
    // options repeats itself draw for draw.
    explicit TRandom(unsigned seed)
        : m_gen(seed)
    { }

    // Both ends are inclusive. An empty or single-value range returns lo without drawing, so it
    // uses up no number and leaves the following draws unchanged.
    int Int(int lo, int hi)
    {
        if (hi <= lo)
            return lo;
        return std::uniform_int_distribution<int>(lo, hi)(m_gen);
    }
    // Uniform over [lo, hi), as std::uniform_real_distribution gives it; a reversed or empty range
    // returns lo without a draw.
    double Real(double lo, double hi)
    {
        if (hi <= lo)
            return lo;
        return std::uniform_real_distribution<double>(lo, hi)(m_gen);
    }
    // Because Real stays below 1, p of 1 or more always holds and p of 0 or less never does.
    bool Chance(double p) { return Real(0.0, 1.0) < p; }

    // Uniform over the whole list; callers keep the lists they pass non-empty.
    template<typename T> const T &Pick(const QList<T> &list) { return list.at(Int(0, int(list.size()) - 1)); }

    // Index of the weight that was hit.
    int Weighted(std::initializer_list<int> weights)
    {
        // Walks the weights, taking each off the draw until the draw is smaller. With weights 84,
        // 4, 3, 2, 3, 2, 2 (total 100) and a draw of 90: 90-84 = 6, 6-4 = 2, and 2 < 3 returns
        // index 2.
        int total = 0;
        for (int w : weights)
            total += w;
        int r = Int(0, total - 1);
        int index = 0;
        for (int w : weights) {
            if (r < w)
                return index;
            r -= w;
            ++index;
        }
        // Reached only when every weight is zero: the draw is then 0, no weight is hit and the
        // last index comes back.
        return index - 1;
    }

    // Both days are inclusive; a reversed range gives from, so callers may pass bounds that cross.
    QDate Day(const QDate &from, const QDate &to)
    {
        if (from >= to)
            return from;
        return QDate::fromJulianDay(Int(int(from.toJulianDay()), int(to.toJulianDay())));
    }

    // A moment of the working day.
    QDateTime WorkTime(const QDate &day)
    {
        // Hours 8 to 17 with free minutes and seconds give a moment from 08:00:00 to 17:59:59.
        const int h = Int(8, 17);
        const int m = Int(0, 59);
        const int s = Int(0, 59);
        return QDateTime(day, QTime(h, m, s));
    }

private:
    // The engine's sequence for a seed is fixed by the C++ standard; the mapping of the
    // distributions above is left to the standard library.
    std::mt19937 m_gen;
};

// A surname of one character followed by a given name of one or two, each drawn from the fixed
// lists below.
QString PersonName(TRandom &r)
{
    static const QString surnames
        = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"_s;
    static const QString singles
        = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超霞平刚辉鹏华飞鑫波斌宇浩凯健俊帆帅旭宁龙林欢阳建亮成佳颖琳雪倩婷"_s;
    static const QString firsts = u"建志国海晓小文德永玉春金明宏俊立红丽雪新振佳子思雨家世光天学秀桂"_s;
    static const QString seconds
        = u"国华明军平峰强伟东林涛斌辉杰勇刚成龙波亮红英芳萍霞燕琳婷敏静娟丹宇航鹏飞超磊鑫浩兰"_s;
    // Common surnames come up more often: the smaller of two draws.
    const int a = r.Int(0, int(surnames.size()) - 1);
    // With a list of 100 surnames, the first has a chance of 199 in 10000 (about 2%) and the last
    // 1 in 10000, against 1% each for a single draw.
    const int b = r.Int(0, int(surnames.size()) - 1);
    QString name(surnames.at(std::min(a, b)));
    // 30% of the names get a one-character given name, the rest two characters from two separate
    // lists.
    if (r.Chance(0.3)) {
        name += singles.at(r.Int(0, int(singles.size()) - 1));
    } else {
        name += firsts.at(r.Int(0, int(firsts.size()) - 1));
        name += seconds.at(r.Int(0, int(seconds.size()) - 1));
    }
    return name;
}

// An empty string goes to the database as NULL rather than as an empty text, so optional columns
// stay unset.
QVariant TextOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant DateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant TimeOrNull(const QDateTime &t)
{
    return t.isValid() ? QVariant(t) : QVariant();
}

// Seconds since the start of the Julian day count, used only to sort queued records by the time
// they were written. Two bills on one day at 09:00:00 and 09:00:30 differ by 30; a day later adds
// 86400.
qint64 OrderKey(const QDateTime &t)
{
    return t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

// The day a period of count units (as in the period units table) later, or
// earlier for a negative count.
QDate AddPeriod(const QDate &day, const QString &unit, int count)
{
    // Any code other than d, ww and m counts as years, so the careunits code for years need not
    // match exactly.
    if (unit == u"d"_s)
        return day.addDays(count);
    if (unit == u"ww"_s)
        return day.addDays(7 * qint64(count));
    if (unit == u"m"_s)
        return day.addMonths(count);
    return day.addYears(count);
}

// Keeps the precision a ledger would show: 123456.7 becomes 123500, 45678.9 becomes 45680 and
// 1234.567 becomes 1234.57.
double RoundValue(double v)
{
    if (v >= 100000.0)
        return std::round(v / 100.0) * 100.0;
    if (v >= 10000.0)
        return std::round(v / 10.0) * 10.0;
    return std::round(v * 100.0) / 100.0;
}

// ---------------------------------------------------------------------------
// What is generated

struct TDept
{
    // The database key, taken above the largest key found before the fill.
    int Id = 0;
    QString Name;
    // True when no department follows this one at a deeper level; only leaves receive equipment by
    // default and take part in transfers chosen outside a category's list.
    bool Leaf = false;
    // Unique where uniqueName managed it; the first is written as the department's contact.
    QStringList People;
    // Fixed places where equipment of the department stands, built from the site by its kind.
    QStringList Places;
};

// A category that holds equipment, with the code prefix and finance type of its top-level
// ancestor.
struct TLeaf
{
    int CataId = 0;
    QString Prefix;
    QString Finance;
    int Flags = 0;
    QList<int> Depts; // positions in the department list
    QList<TModel> Models;
};

// A written piece of equipment as its requests and repairs need it.
struct TEqui
{
    int Id = 0;
    // Position in m_depts, not the database key; m_depts.at(Dept).Id gives the key.
    int Dept = 0;
    // Points at the Depts list of an entry of m_leaves, which writeCategories fills and nothing
    // changes afterwards.
    const QList<int> *Depts = nullptr;
    QString Place;
    QString Person;
    // A TStatusIndex position; m_status turns it into the database key.
    int Status = sxInUse;
    QDate UseDate;
    double Value = 0.0;
    QString Prefix;
    QString Maker;
    QString Model;
};

struct TMoveRec
{
    // OrderKey of BillTime; writeHistory sorts by it so keys follow the order the requests were
    // written in.
    qint64 Order = 0;
    int AssetId = 0;
    QDate MoveDate;
    QString Reason;
    // Database keys of the departments; 1 is where the equipment came from, 2 where it went.
    int Dept1 = 0, Dept2 = 0;
    QString Place1, Place2, Person1, Person2, Handman, Billman, Checkman, Remarks;
    QDateTime BillTime, CheckTime;
};

struct TStateRec
{
    // OrderKey of BillTime, used only for sorting before the keys are given.
    qint64 Order = 0;
    int AssetId = 0;
    QDate ChgDate;
    // Database status keys, already mapped through m_status, before and after the change.
    int State1 = 0, State2 = 0;
    QString Remarks, Billman, Checkman;
    QDateTime BillTime, CheckTime;
};

struct TDiscardRec
{
    qint64 Order = 0;
    int AssetId = 0;
    // Together with Cost, written as the discard's date and cost; the cost is a multiple of 10 up
    // to 3000.
    QDate DisDate;
    QString Kind, Reason, Handman, Remarks, Billman, Checkman;
    double Cost = 0.0;
    QDateTime BillTime, CheckTime;
};

struct TRepairRec
{
    qint64 Order = 0;
    int AssetId = 0;
    // Set for a quarter of the orders; writeRepairs then inserts a repair application first and
    // links the order to it.
    bool ViaApp = false;
    // Unfinished orders keep FinishDate, acceptance, costs and hours unset, which writeRepairs
    // writes as NULL.
    bool Finished = false;
    QDate RepairDate, FinishDate;
    QString Trouble, Handman, Acpman, Class, Factory, Repairmans, Details, Remark, Billman, Checkman;
    double Cost = 0.0, PartCost = 0.0, Hours = 0.0;
    QDateTime AcpDate, BillTime, CheckTime;
    int AccId = 0; // raised from this accident, not on the equipment itself
};

struct TRentRec
{
    // The Julian day of RentDate, so rentals sort by the day they were signed.
    qint64 Order = 0;
    int AssetId = 0;
    // ReturnDate stays invalid, and is written as NULL, for equipment that is still out.
    QDate RentDate, BeginDate, EndDate, ReturnDate;
    QString Lessee, Linkman, Linktel, Handman, Contents, Notes;
    double DayPrice = 0.0, Total = 0.0;
};

struct TAccidentRec
{
    // Given by planAccidents after sorting by time, so keys follow the accidents' dates and repair
    // orders can refer to them before any insert.
    int Id = 0;
    int AssetId = 0;
    int DeptId = 0;
    QString Code;
    QDateTime Time;
    QString Place, Operator, Condition, Reporter, Level, Nature, Brief, Invest, Summary;
    double Loss = 0.0;
};

struct TCheckRec
{
    // Date, inspection number and inspector of one inspection.
    QDate Day;
    QString Code, Man;
};

// A piece of special equipment: its inspection settings and its inspections,
// the oldest first.
struct TSpecialRec
{
    int AssetId = 0;
    QString Checktype, UseCode, Designer, Installer, Careman, Remarks;
    // The number of units in one inspection period; UnitId names the unit.
    int Checkdays = 1;
    // Key of the period unit in careunits, from m_units.
    int UnitId = 0;
    std::vector<TCheckRec> Checks;
};

class TDemoWriter
{
public:
    // The three streams use one seed, each with its own constant mixed in, so their sequences
    // differ but all repeat with the seed.
    TDemoWriter(TDatabase &db, const TDemoOptions &options, const std::function<void(const QString &)> &log)
        : m_db(db)
        , m_options(options)
        , m_log(log)
        , m_rand(options.Seed)
        , m_hist(options.Seed ^ 0x5bd1e995u)
        , m_more(options.Seed ^ 0x68e31da4u)
    { }

    int Run();

private:
    void say(const QString &line)
    {
        if (m_log)
            m_log(line);
    }
    int scalar(const QString &sql);
    int largestKey(const QString &table, int first = 1);
    QString uniqueName();
    int deptByName(const QString &name) const { return m_deptIndex.value(name, -1); }

    void loadStatuses();
    void writeDepartments();
    void writeCategories();
    void writeKinds();
    void fillPickLists();
    void writeCompany();
    int writeEquipment();
    QString kindsOf(const TLeaf &leaf, const TModel &model, const QString &maker, double value, const QString &abc,
                    int dept);

    void planHistory(const TEqui &e);
    int otherDept(const QList<int> &choices, int current);
    QDateTime approvalTime(const QDateTime &bill);
    void addState(const TEqui &e, const QDate &day, int from, int to, bool approved, const QString &remarks);
    void addMove(const TEqui &e, const QDate &day, bool approved);
    void addDiscard(const TEqui &e, const QDate &day, bool approved);
    void addRepair(const TEqui &e, const QDate &day, bool finished);
    void writeHistory();
    void writeMoves();
    void writeStates();
    void writeDiscards();
    void writeRepairs();

    QSet<int> pickPositions(int n, int wanted);
    QStringList pickList(int key, const QStringList &fallback);
    void planRents();
    void planAccidents();
    void planSpecial();
    void writeRents();
    void writeAccidents();
    void writeSpecial();

    TDatabase &m_db;
    const TDemoOptions &m_options;
    // Held by reference like the options, so the caller's function and options must outlive the
    // writer; FillDemoData keeps both alive for the whole fill.
    const std::function<void(const QString &)> &m_log;
    TRandom m_rand; // everything of the ledger
    TRandom m_hist; // requests and repairs, so the ledger is the same with or without them
    TRandom m_more; // rentals, accidents and inspections, so the requests stay as they were

    // Fallback status keys by position, replaced by loadStatuses wherever a status of that name
    // exists.
    int m_status[sxCount] = { 1, 2, 3, 4, 5, 6, 7 };
    QList<TDept> m_depts;
    // Department name to position in m_depts; for a repeated name the later department wins.
    QHash<QString, int> m_deptIndex;
    // Positions of the leaf departments, the fallback choice for categories that name none and for
    // transfers.
    QList<int> m_leafDepts;
    // Every name uniqueName has handed out, so employees of the sample mostly differ.
    QSet<QString> m_usedNames;
    QList<TLeaf> m_leaves;
    std::vector<int> m_leafWeights; // running totals
    // Kind names in TKindIndex order, filled by writeKinds and read by kindsOf.
    QStringList m_kindNames;
    QSet<QString> m_imported;
    // Writers of requests; Run never leaves it empty, since every queued record picks one.
    QStringList m_clerks;
    // Approvers of requests; always holds at least the administrator.
    QStringList m_approvers;
    QStringList m_contractors;
    // Faults by top-level code prefix, read by addRepair.
    QHash<QString, QList<TFault>> m_faults;

    // Filled in planning order, sorted by Order in writeHistory, then written in that order under
    // consecutive keys.
    std::vector<TMoveRec> m_moves;
    std::vector<TStateRec> m_states;
    std::vector<TDiscardRec> m_discards;
    std::vector<TRepairRec> m_repairs;

    // Equipment picked for rentals and accidents, by position in the ledger,
    // and what was written of them and of the special equipment.
    int m_rentsWanted = 0;
    int m_accidentsWanted = 0;
    QSet<int> m_rentPositions;
    QSet<int> m_accidentPositions;
    std::vector<TEqui> m_rentItems;
    std::vector<TEqui> m_accidentItems;
    std::vector<TEqui> m_specialItems;
    std::vector<TRentRec> m_rents;
    std::vector<TAccidentRec> m_accidents;
    std::vector<TSpecialRec> m_specials;
    // Filled by planSpecial only when special equipment exists.
    QHash<QString, int> m_units; // period units by code
};

int TDemoWriter::scalar(const QString &sql)
{
    // Reads the first column of the first row as an integer; with no rows at all the result is 0.
    TRecordSet set(&m_db);
    set.OpenSql(sql);
    TDataSet *ds = set.DataSet();
    if (ds->IsEmpty())
        return 0;
    ds->First();
    return ds->Field(0)->AsInteger();
}

// The largest key of a table before the fill. The keys above it are taken in
// order, under the key lock that lasts until the fill commits.
int TDemoWriter::largestKey(const QString &table, int first)
{
    // The writers count up from this value with ++id, so a fill's keys are consecutive.
    return TNewKeys(&m_db, table, u"Id"_s, first).Next() - 1;
}

QString TDemoWriter::uniqueName()
{
    // Up to 50 draws for a name not yet used; after that a name is returned that may repeat one
    // already taken.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString name = PersonName(m_rand);
        if (!m_usedNames.contains(name)) {
            m_usedNames.insert(name);
            return name;
        }
    }
    return PersonName(m_rand);
}

// Each step relies on the ones before it: statuses before anything that writes a status,
// departments before categories (which resolve departments by name), kinds before equipment, and
// all of them before the history.
int TDemoWriter::Run()
{
    m_imported
        = { u"马扎克"_s,          u"牧野机床"_s,   u"发那科"_s,   u"通快"_s,   u"蔡司"_s,     u"海克斯康"_s, u"三丰"_s,
            u"斯派克"_s,          u"赛默飞世尔"_s, u"英斯特朗"_s, u"泰克"_s,   u"是德科技"_s, u"安川电机"_s, u"ABB"_s,
            u"阿特拉斯·科普柯"_s, u"林德叉车"_s,   u"格兰富"_s,   u"康明斯"_s, u"寿力"_s,     u"西门子"_s };
    m_contractors
        = { u"杭州恒力机电设备维修有限公司"_s, u"浙江远大机床维修服务有限公司"_s, u"上海精工设备技术服务有限公司"_s,
            u"宁波华通电气安装工程有限公司"_s, u"杭州特种设备检测维修中心"_s };
    m_faults = Faults();

    // Everything is written inside this one transaction and Commit comes last, so nothing is
    // committed when a step throws before it.
    TTransaction t(&m_db);
    // Checked while holding the equipment's new keys (SQLite: the write lock
    // of the transaction; the server: the key lock, which a second fill waits
    // for): two fills started at once on one empty database must not both write.
    TNewKeys equipmentKeys(&m_db, u"equipments"_s);
    // Any equipment at all stops the fill with an error, so a sample is never mixed into real
    // data.
    if (scalar(u"select count(*) from equipments"_s) > 0)
        throw EZqError(u"数据库中已有设备,示例数据只写入没有设备的数据库。"_s);
    loadStatuses();
    say(u"写入部门..."_s);
    writeDepartments();
    say(u"写入设备分类及其字段框..."_s);
    writeCategories();
    say(u"写入设备标识..."_s);
    writeKinds();
    fillPickLists();
    writeCompany();
    const int written = writeEquipment();
    // The history members are filled only when this option is on; writeEquipment tests it too
    // before planning anything.
    if (m_options.History)
        writeHistory();
    say(u"提交..."_s);
    t.Commit();
    // Returns the number of equipment rows written, which is 0 when no leaf category exists.
    say(u"示例数据写入完成: %1 台设备。"_s.arg(written));
    return written;
}

// Maps the seven statuses by name to their keys in this database, since a database may number its
// statuses otherwise.
void TDemoWriter::loadStatuses()
{
    static const QString names[sxCount]
        = { u"在用"_s, u"备用"_s, u"闲置"_s, u"封存"_s, u"维修"_s, u"待报废"_s, u"报废"_s };
    TRecordSet set(&m_db);
    set.OpenSql(u"select Id, Name from equistatus"_s);
    TDataSet *ds = set.DataSet();
    QHash<QString, int> byName;
    for (ds->First(); !ds->Eof(); ds->Next())
        byName.insert(ds->Field(1)->AsString(), ds->Field(0)->AsInteger());
    // A status whose name is missing keeps its default key from m_status.
    for (int i = 0; i < sxCount; ++i)
        m_status[i] = byName.value(names[i], m_status[i]);
}

// Writes the department tree from DeptDefs in list order, where each entry's depth places it under
// the nearest earlier entry one level up, and keeps a TDept with people and places for every one.
void TDemoWriter::writeDepartments()
{
    // New keys and position numbers both continue above what the table already holds.
    const int idBase = largestKey(u"department"_s);
    const int slfBase = scalar(u"select max(SlfId) from department"_s);
    auto cmd = m_db.CreateCommand(
        u"insert into department(Code,Name,Linkman,LinkTel,Address,[Note],SlfId,PrtId,Id)values(:Code,:Name,:Linkman,:LinkTel,:Address,:Note,:SlfId,:PrtId,:Id)"_s);
    static const QStringList areas = { u"A区"_s, u"B区"_s, u"C区"_s, u"D区"_s, u"E区"_s, u"F区"_s };
    const QList<TDeptDef> defs = DeptDefs();
    // Only the ancestors on the current path are kept, indexed by depth.
    QList<int> slfOf; // position numbers of the open ancestors, by depth
    QStringList codeOf; // their codes
    for (qsizetype i = 0; i < defs.size(); ++i) {
        const TDeptDef &d = defs.at(i);
        // With slfBase 0 and depths 0, 1, 2, 1, the position numbers are 1 to 4 and the codes 1.,
        // 1.2., 1.2.3. and 1.4.; the last has parent 1.
        const int slf = slfBase + int(i) + 1;
        const int prt = d.Depth == 0 ? 0 : slfOf.at(d.Depth - 1);
        const QString own = u"%1."_s.arg(slf);
        const QString code = d.Depth == 0 ? own : QString(codeOf.at(d.Depth - 1) + own);
        // Resizing to depth + 1 drops the deeper entries of the previous branch, so a later child
        // never finds a stale parent.
        slfOf.resize(d.Depth + 1);
        codeOf.resize(d.Depth + 1);
        slfOf[d.Depth] = slf;
        codeOf[d.Depth] = code;

        TDept dept;
        dept.Id = idBase + int(i) + 1;
        dept.Name = d.Name;
        // A department is a leaf when it is last or the next entry is not deeper, as in the
        // example above: depths 0, 1, 2, 1 give leaves at the third and fourth.
        dept.Leaf = i + 1 >= defs.size() || defs.at(i + 1).Depth <= d.Depth;
        // Top-level departments get two people, inner ones three and leaves 5 to 14.
        const int people = d.Depth == 0 ? 2 : (dept.Leaf ? m_rand.Int(5, 14) : 3);
        for (int k = 0; k < people; ++k)
            dept.People << uniqueName();
        if (d.SiteKind == skHall) {
            // A hall takes its first 3 to all of the areas in order, each as site plus area.
            const int count = m_rand.Int(3, int(areas.size()));
            for (int k = 0; k < count; ++k)
                dept.Places << QString(d.Site + areas.at(k));
        } else if (d.SiteKind == skBuilding) {
            const int floor = m_rand.Int(1, 5);
            const int rooms = m_rand.Int(2, 4);
            const int firstRoom = m_rand.Int(1, 12);
            for (int k = 0; k < rooms; ++k)
                dept.Places << u"%1%2楼%3室"_s.arg(d.Site).arg(floor).arg(floor * 100 + firstRoom + k);
        } else {
            dept.Places << d.Site << QString(d.Site + u"东侧"_s) << QString(d.Site + u"西侧"_s);
        }
        // Seven random digits after a fixed area prefix.
        const int tel = m_rand.Int(1000000, 9999999);

        cmd->SetParam(u"Code"_s, code);
        cmd->SetParam(u"Name"_s, d.Name);
        cmd->SetParam(u"Linkman"_s, dept.People.first());
        cmd->SetParam(u"LinkTel"_s, u"0571-8%1"_s.arg(tel));
        // Top-level departments give the site itself as address, the others their first place.
        cmd->SetParam(u"Address"_s, d.Depth == 0 ? d.Site : dept.Places.first());
        cmd->SetParam(u"Note"_s, TextOrNull(d.Note));
        cmd->SetParam(u"SlfId"_s, slf);
        cmd->SetParam(u"PrtId"_s, prt);
        cmd->SetParam(u"Id"_s, dept.Id);
        cmd->Execute();

        // The position is the size before appending, so m_deptIndex and m_leafDepts match the
        // entry appended next.
        m_deptIndex.insert(dept.Name, int(m_depts.size()));
        if (dept.Leaf)
            m_leafDepts << int(m_depts.size());
        m_depts << dept;
    }

    // Requests are written by the clerks of the equipment department and
    // approved by the heads of equipment and production (or the administrator).
    const int equipmentDept = deptByName(u"设备动力部"_s);
    const int productionDept = deptByName(u"生产部"_s);
    if (equipmentDept >= 0) {
        // The first person of the equipment department approves, the others write the requests.
        m_clerks = m_depts.at(equipmentDept).People.mid(1);
        m_approvers << m_depts.at(equipmentDept).People.first();
    }
    if (productionDept >= 0)
        m_approvers << m_depts.at(productionDept).People.first();
    m_approvers << u"系统管理员"_s;
    // Kept non-empty because every queued record picks its writer from this list.
    if (m_clerks.isEmpty())
        m_clerks << u"系统管理员"_s;
}

// Writes the category tree from CataDefs the same way as the departments, gives every category a
// field box of its own, and keeps the categories that hold equipment as leaves with running
// weights.
void TDemoWriter::writeCategories()
{
    const int idBase = largestKey(u"equicatas"_s);
    const int slfBase = scalar(u"select max(SlfId) from equicatas"_s);
    // Every category owns a field box holding the system fields of the
    // equipment extension, as a category saved in its window would.
    int boxId = largestKey(u"editbox"_s, 101);
    int boxFieldId = largestKey(u"boxfields"_s);
    QList<int> systemFields;
    {
        TRecordSet set(&m_db);
        // Only the system fields of table 1 are placed in the boxes, all at the same position.
        set.OpenSql(u"select Id, IsSystem from fields where TabId=1 order by Id"_s);
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->Field(1)->AsBoolean())
                systemFields << ds->Field(0)->AsInteger();
    }
    auto cata = m_db.CreateCommand(
        u"insert into equicatas(Code, Name, [Note], SlfId, PrtId, BoxId, Id)values(:Code, :Name, :Note, :SlfId, :PrtId, :BoxId, :Id)"_s);
    auto box = m_db.CreateCommand(u"insert into editbox(Id)values(:Id)"_s);
    auto boxField = m_db.CreateCommand(
        u"insert into boxfields(BoxId, FldId, PosLeft, PosTop, LabelLeft, LabelTop,Id)values(:BoxId, :FldId, 10, 10, 10, 10,:Id)"_s);

    const QList<TCataDef> defs = CataDefs();
    QList<int> slfOf;
    QStringList codeOf;
    QString prefix;
    QString finance;
    int total = 0;
    for (qsizetype i = 0; i < defs.size(); ++i) {
        const TCataDef &d = defs.at(i);
        const int slf = slfBase + int(i) + 1;
        const int prt = d.Depth == 0 ? 0 : slfOf.at(d.Depth - 1);
        const QString own = u"%1."_s.arg(slf);
        const QString code = d.Depth == 0 ? own : QString(codeOf.at(d.Depth - 1) + own);
        slfOf.resize(d.Depth + 1);
        codeOf.resize(d.Depth + 1);
        slfOf[d.Depth] = slf;
        codeOf[d.Depth] = code;
        // Every deeper category inherits the prefix and finance category of the last top-level one
        // above it in the list.
        if (d.Depth == 0) {
            prefix = d.Prefix;
            finance = d.Finance;
        }

        // A box is written for every category, whether it holds equipment or not.
        ++boxId;
        box->SetParam(u"Id"_s, boxId);
        box->Execute();
        for (int field : systemFields) {
            ++boxFieldId;
            boxField->SetParam(u"BoxId"_s, boxId);
            boxField->SetParam(u"FldId"_s, field);
            boxField->SetParam(u"Id"_s, boxFieldId);
            boxField->Execute();
        }

        const int id = idBase + int(i) + 1;
        cata->SetParam(u"Code"_s, code);
        cata->SetParam(u"Name"_s, d.Name);
        cata->SetParam(u"Note"_s, TextOrNull(d.Note));
        cata->SetParam(u"SlfId"_s, slf);
        cata->SetParam(u"PrtId"_s, prt);
        cata->SetParam(u"BoxId"_s, boxId);
        cata->SetParam(u"Id"_s, id);
        cata->Execute();

        // Only categories with models and a positive weight become leaves; others are written but
        // never receive equipment.
        if (d.Models.isEmpty() || d.Weight <= 0)
            continue;
        TLeaf leaf;
        leaf.CataId = id;
        leaf.Prefix = prefix;
        leaf.Finance = finance;
        leaf.Flags = d.Flags;
        leaf.Models = d.Models;
        // A name found twice adds the department twice, so Pick chooses it twice as often; unknown
        // names are skipped.
        for (const QString &name : d.Depts) {
            const int dept = deptByName(name);
            if (dept >= 0)
                leaf.Depts << dept;
        }
        // A category naming no known department is spread over all leaf departments.
        if (leaf.Depts.isEmpty())
            leaf.Depts = m_leafDepts;
        m_leaves << leaf;
        // Running totals: weights 5, 3 and 2 are kept as 5, 8 and 10, which writeEquipment
        // searches with upper_bound.
        total += d.Weight;
        m_leafWeights.push_back(total);
    }
}

void TDemoWriter::writeKinds()
{
    // Names and notes of the ten kinds in TKindIndex order; the order decides which two kindsOf
    // keeps.
    static const QString kinds[kdCount][2] = {
        { u"关键设备"_s, u"停机将直接影响生产和交付"_s }, { u"特种设备"_s, u"须按规定定期检验"_s },
        { u"进口设备"_s, u"国外进口,备件采购周期长"_s },  { u"精密设备"_s, u"对环境和精度有特殊要求"_s },
        { u"计量器具"_s, u"须按周期检定或校准"_s },       { u"大型设备"_s, u"原值100万元以上"_s },
        { u"数控设备"_s, u"数控机床和自动化加工设备"_s }, { u"动力设备"_s, u"供电、供气、供水等动力设备"_s },
        { u"节能设备"_s, u"列入节能改造计划"_s },         { u"环保设备"_s, u"污染治理和环境监测设备"_s },
    };
    const int idBase = largestKey(u"equikinds"_s);
    auto cmd = m_db.CreateCommand(u"insert into equikinds( KindName, KindNote, Id)values(:KindName,:KindNote,:Id)"_s);
    for (int i = 0; i < kdCount; ++i) {
        cmd->SetParam(u"KindName"_s, kinds[i][0]);
        cmd->SetParam(u"KindNote"_s, kinds[i][1]);
        cmd->SetParam(u"Id"_s, idBase + i + 1);
        cmd->Execute();
        m_kindNames << kinds[i][0];
    }
}

// The sample company, so that reports carry a heading; a company the user
// already entered is kept.
void TDemoWriter::writeCompany()
{
    // A company with a non-empty name stays; otherwise the table is emptied and the sample company
    // written with key 1, so exactly one row remains.
    if (scalar(u"select count(*) from Company where CompanyName is not null and CompanyName<>''"_s) > 0)
        return;
    m_db.CreateCommand(u"delete from Company"_s)->Execute();
    auto cmd = m_db.CreateCommand(u"insert into Company(Id,CompanyName,Manager,Tel,Fax,Address,Zip,Profile,Updated)"
                                  u"values(1,:CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,:Profile,:Updated)"_s);
    cmd->SetParam(u"CompanyName"_s, u"杭州澄衡精密机械有限公司"_s);
    cmd->SetParam(u"Manager"_s, u"周建国"_s);
    cmd->SetParam(u"Tel"_s, u"0571-8866 2300"_s);
    cmd->SetParam(u"Fax"_s, u"0571-8866 2301"_s);
    cmd->SetParam(u"Address"_s, u"浙江省杭州市余杭区仓前街道文一西路 1888 号"_s);
    cmd->SetParam(u"Zip"_s, u"311121"_s);
    cmd->SetParam(u"Profile"_s, u"精密零部件及数控机床配套件的设计与制造。(示例数据)"_s);
    cmd->SetParam(u"Updated"_s, true);
    cmd->Execute();
}

void TDemoWriter::fillPickLists()
{
    // The company's own names: employees and repair contractors, only where
    // the user has not entered any yet.
    QStringList staff;
    for (const TDept &d : std::as_const(m_depts))
        staff << d.People;
    // The condition leaves a list the user has filled untouched; the same command then runs twice
    // with different values and keys.
    auto cmd = m_db.CreateCommand(u"update keyvalue set Vstr=:Vstr where KeyId=:KeyId and (Vstr is null or Vstr='')"_s);
    // The people of every department in department order, one per line.
    cmd->SetParam(u"Vstr"_s, staff.join(QChar(u'\n')));
    cmd->SetParam(u"KeyId"_s, 114);
    cmd->Execute();
    cmd->SetParam(u"Vstr"_s, m_contractors.join(QChar(u'\n')));
    cmd->SetParam(u"KeyId"_s, 105);
    cmd->Execute();
}

// Decides each mark from the category, model, maker, value, class and department, and returns at
// most two kind names, one per line, or an empty text that is written as NULL.
QString TDemoWriter::kindsOf(const TLeaf &leaf, const TModel &model, const QString &maker, double value,
                             const QString &abc, int dept)
{
    bool on[kdCount] = {};
    // Only class A equipment of the JX and TZ prefixes can be critical, and then 60% of it.
    if (abc == u"A"_s && (leaf.Prefix == u"JX"_s || leaf.Prefix == u"TZ"_s))
        on[kdCritical] = m_rand.Chance(0.6);
    on[kdSpecial] = leaf.Prefix == u"TZ"_s;
    if (m_imported.contains(maker))
        on[kdImported] = m_rand.Chance(0.7);
    // Precise needs both the category flag and a value of at least 50000.
    on[kdPrecise] = (leaf.Flags & cfPrecise) && value >= 50000.0;
    if (leaf.Flags & cfMeasuring)
        on[kdMeasuring] = m_rand.Chance(0.8);
    on[kdLarge] = value >= 1000000.0;
    // Set by the model name alone, for numerically controlled machines, machining centres and
    // robots.
    on[kdNumeric]
        = model.Name.contains(u"数控"_s) || model.Name.contains(u"加工中心"_s) || model.Name.contains(u"机器人"_s);
    on[kdPower] = (leaf.Flags & cfPower) != 0;
    if ((leaf.Flags & cfPower) || model.Name == u"变频器"_s)
        on[kdSaving] = m_rand.Chance(0.15);
    // The environment mark goes to every piece used by the department of that name, whatever its
    // category.
    on[kdEnvironment] = m_depts.at(dept).Name == u"环保站"_s;

    QStringList names;
    // Stops at two names; with critical, special and imported all set only the first two are kept.
    for (int k = 0; k < kdCount && names.size() < 2; ++k)
        if (on[k])
            names << m_kindNames.at(k);
    return names.join(QChar(u'\n'));
}

// Writes n equipment rows with consecutive keys, each drawing its category by weight, then model,
// maker, dates, department, value and status from m_rand, and when history is on plans its
// requests at once.
int TDemoWriter::writeEquipment()
{
    // A negative count writes nothing.
    const int n = std::max(0, m_options.Equipment);
    say(u"写入设备台账 (%1 台)..."_s.arg(n));
    // Without leaf categories nothing can be placed, so no rows are written and the history stays
    // empty.
    if (n == 0 || m_leaves.isEmpty())
        return 0;
    const int idBase = largestKey(u"equipments"_s);
    auto cmd = m_db.CreateCommand(
        u"insert into equipments(Id, CataId, Code, EqiName, PartNo, Manufactory, FactoryDate, FactoryCode, MainCode, AbcKind, BuyDate, UseDate, ChkAcpt, UseDeptId, Functionary, Fixplace, StatusId, FundSource, OriginalValue, Remark, Kinds, DurableYears, FinanceType, DepreciationYears, Addman, AddTime)values(:Id, :CataId, :Code, :EqiName, :PartNo, :Manufactory, :FactoryDate, :FactoryCode, :MainCode, :AbcKind, :BuyDate, :UseDate, :ChkAcpt, :UseDeptId, :Functionary, :Fixplace, :StatusId, :FundSource, :OriginalValue, :Remark, :Kinds, :DurableYears, :FinanceType, :DepreciationYears, :Addman, :AddTime)"_s);

    static const QStringList acceptance = { u"合格"_s, u"基本合格"_s, u"不合格"_s };
    static const QStringList funds = { u"自有资金"_s, u"财政拨款"_s, u"银行贷款"_s, u"融资租赁"_s, u"捐赠"_s };
    static const QStringList remarks = { u"随机资料齐全"_s,          u"附件清单见档案室"_s,   u"已加装安全防护罩"_s,
                                         u"列入年度大修计划"_s,      u"节能改造后投入使用"_s, u"设备铭牌已更换"_s,
                                         u"保修期内,故障联系厂家"_s, u"由原二分厂划转"_s,     u"精度复检合格"_s };
    const QString sa = u"sa"_s;
    const qint64 first = FirstBuyDay.toJulianDay();
    const qint64 last = LastBuyDay.toJulianDay();
    const double span = double(last - first);
    // The last running total is the sum of all weights, the range of the category draw.
    const int totalWeight = m_leafWeights.back();
    if (m_options.History) {
        // About one rental per hundred pieces and one accident per hundred and
        // fifty, with some to spare for equipment that does not qualify.
        m_rentsWanted = std::max(8, n / 100);
        m_accidentsWanted = std::max(6, n / 150);
        m_rentPositions = pickPositions(n, m_rentsWanted * 3 + 6);
        m_accidentPositions = pickPositions(n, m_accidentsWanted * 3 + 6);
    }

    for (int i = 0; i < n; ++i) {
        const int id = idBase + i + 1;
        const int hit = m_rand.Int(0, totalWeight - 1);
        // upper_bound finds the first total above the draw. With totals 5, 8, 10: draws 0 to 4
        // give the first leaf, 5 to 7 the second, 8 and 9 the third.
        const auto at = std::upper_bound(m_leafWeights.begin(), m_leafWeights.end(), hit);
        const TLeaf &leaf = m_leaves.at(qsizetype(at - m_leafWeights.begin()));
        const TModel &model = m_rand.Pick(leaf.Models);
        const QString &partNo = m_rand.Pick(model.PartNos);
        const QString &maker = m_rand.Pick(model.Makers);

        // Keys follow the purchase dates roughly, as a ledger kept over the years does.
        qint64 buyDay = first + qint64(span * (double(i) + 0.5) / double(n));
        buyDay += m_rand.Int(-45, 45);
        // The shift must not leave the buying period at its ends.
        buyDay = std::clamp(buyDay, first, last);
        const QDate buyDate = QDate::fromJulianDay(buyDay);
        // The dates keep their order: made 20 to 400 days before purchase, in use 0 to 45 days
        // after it, entered 0 to 7 days after that.
        const QDate factoryDate = buyDate.addDays(-m_rand.Int(20, 400));
        const QDate useDate = buyDate.addDays(m_rand.Int(0, 45));
        const QDate addDay = useDate.addDays(m_rand.Int(0, 7));
        const QDateTime addTime = m_rand.WorkTime(addDay);

        const int dept = m_rand.Pick(leaf.Depts);
        const TDept &useDept = m_depts.at(dept);
        const QString &place = m_rand.Pick(useDept.Places);
        const QString &person = m_rand.Pick(useDept.People);

        // Drawn evenly on a log scale, so small values are as likely as large ones in ratio:
        // between 1000 and 100000 half the values lie below 10000.
        const double logValue = m_rand.Real(std::log(model.MinValue), std::log(model.MaxValue));
        const double value = RoundValue(std::exp(logValue));
        // A from 300000, B from 30000, C below. One in ten is moved: B to A or C at even odds, A
        // or C to B.
        int abcIndex = value >= 300000.0 ? 0 : (value >= 30000.0 ? 1 : 2);
        if (m_rand.Chance(0.1))
            abcIndex = abcIndex == 1 ? (m_rand.Chance(0.5) ? 0 : 2) : 1;
        const QString abc = abcIndex == 0 ? u"A"_s : (abcIndex == 1 ? u"B"_s : u"C"_s);

        // Weights by TStatusIndex: 84% in use, the rest spread over the other six statuses.
        int status = m_rand.Weighted({ 84, 4, 3, 2, 3, 2, 2 });
        // Older equipment is awaiting scrapping or scrapped in 12% of cases, scrapped in 60% of
        // these.
        if (buyDate.year() <= 2014 && m_rand.Chance(0.12))
            status = m_rand.Chance(0.6) ? sxScrapped : sxToScrap;

        const int factoryYear = factoryDate.year() % 100;
        const QChar letter(char16_t(u'A' + m_rand.Int(0, 25)));
        const int serial = m_rand.Int(0, 999999);
        // A letter, the two last digits of the year of manufacture and a six-digit serial: letter
        // K, year digits 9 and serial 42 give K09000042.
        const QString factoryCode
            = u"%1%2%3"_s.arg(letter).arg(factoryYear, 2, 10, QChar(u'0')).arg(serial, 6, 10, QChar(u'0'));
        QString mainCode;
        if (m_rand.Chance(0.25))
            mainCode = u"ZJ-%1"_s.arg(m_rand.Int(10000, 99999));
        QString check;
        // Only equipment bought in the last buying year may still be unaccepted; the rest is
        // mostly accepted.
        if (buyDate.year() >= 2026 && m_rand.Chance(0.3))
            check = u"未验收"_s;
        else
            check = acceptance.at(m_rand.Weighted({ 90, 8, 2 }));
        const QString &fund = funds.at(m_rand.Weighted({ 75, 8, 10, 5, 2 }));
        QString remark;
        if (m_rand.Chance(0.12))
            remark = m_rand.Pick(remarks);
        const QString kinds = kindsOf(leaf, model, maker, value, abc, dept);
        // Life within two years of the model's and within 5 to 20 years; depreciation is usually
        // the same, otherwise one to three years shorter but at least 3.
        const int durable = std::clamp(model.Durable + m_rand.Int(-2, 2), 5, 20);
        const int depreciation = m_rand.Chance(0.7) ? durable : std::max(3, durable - m_rand.Int(1, 3));

        cmd->SetParam(u"Id"_s, id);
        cmd->SetParam(u"CataId"_s, leaf.CataId);
        // Prefix, year of purchase and the key in six digits, as JX-<year>-000123, so codes are
        // unique because keys are.
        cmd->SetParam(u"Code"_s, u"%1-%2-%3"_s.arg(leaf.Prefix).arg(buyDate.year()).arg(id, 6, 10, QChar(u'0')));
        cmd->SetParam(u"EqiName"_s, model.Name);
        cmd->SetParam(u"PartNo"_s, partNo);
        cmd->SetParam(u"Manufactory"_s, maker);
        cmd->SetParam(u"FactoryDate"_s, factoryDate);
        cmd->SetParam(u"FactoryCode"_s, factoryCode);
        cmd->SetParam(u"MainCode"_s, TextOrNull(mainCode));
        cmd->SetParam(u"AbcKind"_s, abc);
        cmd->SetParam(u"BuyDate"_s, buyDate);
        cmd->SetParam(u"UseDate"_s, useDate);
        cmd->SetParam(u"ChkAcpt"_s, check);
        cmd->SetParam(u"UseDeptId"_s, useDept.Id);
        cmd->SetParam(u"Functionary"_s, person);
        cmd->SetParam(u"Fixplace"_s, place);
        cmd->SetParam(u"StatusId"_s, m_status[status]);
        cmd->SetParam(u"FundSource"_s, fund);
        cmd->SetParam(u"OriginalValue"_s, value);
        cmd->SetParam(u"Remark"_s, TextOrNull(remark));
        cmd->SetParam(u"Kinds"_s, TextOrNull(kinds));
        cmd->SetParam(u"DurableYears"_s, durable);
        cmd->SetParam(u"FinanceType"_s, leaf.Finance);
        cmd->SetParam(u"DepreciationYears"_s, u"%1年"_s.arg(depreciation));
        cmd->SetParam(u"Addman"_s, sa);
        cmd->SetParam(u"AddTime"_s, addTime);
        cmd->Execute();

        // Planning here, in ledger order, ties each piece's history to m_hist alone, so the draws
        // of m_rand and thus the ledger do not change with the option.
        if (m_options.History) {
            TEqui e;
            e.Id = id;
            e.Dept = dept;
            e.Depts = &leaf.Depts;
            e.Place = place;
            e.Person = person;
            e.Status = status;
            e.UseDate = useDate;
            e.Value = value;
            e.Prefix = leaf.Prefix;
            e.Maker = maker;
            e.Model = model.Name;
            planHistory(e);
            // Positions were drawn by loop index, not key, so the same pieces are chosen whatever
            // keys the table already had.
            if (m_rentPositions.contains(i))
                m_rentItems.push_back(e);
            if (m_accidentPositions.contains(i))
                m_accidentItems.push_back(e);
            // All special equipment is kept here; planSpecial drops scrapped and newly used
            // pieces.
            if (leaf.Prefix == u"TZ"_s)
                m_specialItems.push_back(e);
        }
        // Progress every 100000 rows only, to keep the log short on large fills.
        if ((i + 1) % 100000 == 0)
            say(u"已写入设备 %1 / %2 台"_s.arg(i + 1).arg(n));
    }
    return n;
}

// ---------------------------------------------------------------------------
// Requests and repairs. Approved ones agree with the ledger: an approved
// transfer or status change ends in the equipment's present values, a pending
// one starts from them, so approving and revoking work on the sample as well.

int TDemoWriter::otherDept(const QList<int> &choices, int current)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int d = m_hist.Pick(choices);
        if (d != current)
            return d;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int d = m_hist.Pick(m_leafDepts);
        if (d != current)
            return d;
    }
    return current;
}

// Between half an hour and three days after the bill; a time past HistoryEnd moves to 17:30 of
// that day, and if that is not after the bill it becomes ten minutes after the bill.
QDateTime TDemoWriter::approvalTime(const QDateTime &bill)
{
    QDateTime t = bill.addSecs(m_hist.Int(1800, 3 * 86400));
    if (t.date() > HistoryEnd)
        t = QDateTime(HistoryEnd, QTime(17, 30));
    if (t <= bill)
        t = bill.addSecs(600);
    return t;
}

// Queues the requests and repairs that explain the piece's present status and place, drawing only
// from m_hist. Pieces put into use less than 30 days before HistoryEnd get none.
void TDemoWriter::planHistory(const TEqui &e)
{
    static const QStringList idleReasons
        = { u"生产任务调整,暂停使用"_s, u"产品换型,设备暂不使用"_s, u"工艺变更后闲置"_s, u"长期停用,按规定封存"_s };
    static const QStringList pendingReasons
        = { u"设备故障,申请停机维修"_s, u"订单减少,申请转为闲置"_s, u"生产线调整,转为备用"_s };
    TRandom &r = m_hist;
    const QDate from = e.UseDate.addDays(30);
    if (from > HistoryEnd)
        return;

    // How the equipment came into its present status.
    switch (e.Status) {
    case sxRepair: {
        // An open repair order within the last 60 days, and in 70% of cases the approved status
        // change that sent the piece to repair on that day.
        const QDate day = r.Day(std::max(from, HistoryEnd.addDays(-60)), HistoryEnd);
        addRepair(e, day, false);
        if (r.Chance(0.7))
            addState(e, day, sxInUse, sxRepair, true, u"设备故障停机维修"_s);
        break;
    }
    case sxSpare:
    case sxIdle:
    case sxSealed:
        // Half the spare, idle and sealed pieces have an approved change from in use to their
        // present status.
        if (r.Chance(0.5)) {
            const QDate day = r.Day(from, HistoryEnd);
            addState(e, day, sxInUse, e.Status, true, r.Pick(idleReasons));
        }
        break;
    // Most pieces awaiting scrapping show the approved change, and 60% a pending discard on or
    // after it.
    case sxToScrap: {
        const QDate day = r.Day(from, HistoryEnd);
        if (r.Chance(0.8))
            addState(e, day, sxInUse, sxToScrap, true, u"设备老化,申请报废鉴定"_s);
        if (r.Chance(0.6))
            addDiscard(e, r.Day(day, HistoryEnd), false);
        break;
    }
    case sxScrapped: {
        const QDate d1 = r.Day(from, HistoryEnd);
        // The second date is the day after the first or later, unless the first is already
        // HistoryEnd.
        const QDate d2 = r.Day(std::min(d1.addDays(1), HistoryEnd), HistoryEnd);
        if (r.Chance(0.5))
            addState(e, d1, sxInUse, sxToScrap, true, u"设备老化,申请报废鉴定"_s);
        if (r.Chance(0.8))
            addState(e, d2, sxToScrap, sxScrapped, true, u"经技术鉴定,同意报废"_s);
        // The approved discard falls between the two status changes.
        if (r.Chance(0.85))
            addDiscard(e, r.Day(d1, d2), true);
        break;
    }
    // Only pieces in use reach here, since every other status has its case above: 1% show an
    // approved return from repair, and about 0.4% a pending change away from use.
    default:
        if (r.Chance(0.01)) {
            addState(e, r.Day(from, HistoryEnd), sxRepair, sxInUse, true, u"维修完毕,恢复使用"_s);
        } else if (r.Chance(0.004)) {
            const int pick = r.Int(0, 2);
            const int to = pick == 0 ? sxRepair : (pick == 1 ? sxIdle : sxSpare);
            // The pending change falls in the last 30 days, or from the start of history when that
            // is later.
            addState(e, r.Day(std::max(from, HistoryEnd.addDays(-30)), HistoryEnd), sxInUse, to, false,
                     pendingReasons.at(pick));
        }
        break;
    }

    // Transfers: an approved one brought the equipment where it is now; a
    // pending one would move it on.
    QDate moved;
    // Scrapped pieces never show a transfer; 2.5% of the others show an approved one to where they
    // stand now.
    if (e.Status != sxScrapped && r.Chance(0.025)) {
        moved = r.Day(from, HistoryEnd);
        addMove(e, moved, true);
    }
    if ((e.Status == sxInUse || e.Status == sxSpare || e.Status == sxIdle) && r.Chance(0.006)) {
        // A pending transfer starts after the approved one, so the two never share a day out of
        // order.
        const QDate start = moved.isValid() ? moved.addDays(1) : from;
        if (start <= HistoryEnd)
            addMove(e, r.Day(start, HistoryEnd), false);
    }

    // Finished repairs of the past.
    if (e.Status != sxRepair && r.Chance(0.04)) {
        const int count = r.Int(1, 2);
        for (int k = 0; k < count; ++k)
            addRepair(e, r.Day(from, HistoryEnd.addDays(-1)), true);
    }
}

// Queues a status change from one TStatusIndex position to another. An approved one gets an
// approver and time; a pending one leaves both empty, which writeStates writes as NULL.
void TDemoWriter::addState(const TEqui &e, const QDate &day, int from, int to, bool approved, const QString &remarks)
{
    TStateRec s;
    s.AssetId = e.Id;
    s.ChgDate = day;
    s.State1 = m_status[from];
    s.State2 = m_status[to];
    s.Remarks = remarks;
    s.Billman = m_hist.Pick(m_clerks);
    s.BillTime = m_hist.WorkTime(day);
    if (approved) {
        s.Checkman = m_hist.Pick(m_approvers);
        s.CheckTime = approvalTime(s.BillTime);
    }
    s.Order = OrderKey(s.BillTime);
    m_states.push_back(s);
}

void TDemoWriter::addMove(const TEqui &e, const QDate &day, bool approved)
{
    static const QStringList reasons = { u"生产线调整"_s,   u"产能平衡调配"_s,     u"车间合并"_s,
                                         u"工艺布局调整"_s, u"闲置设备调剂使用"_s, u"人员岗位变动"_s };
    static const QStringList notes = { u"随机附件一并移交"_s, u"已办理交接手续"_s, u"调入后重新安装调试"_s };
    TRandom &r = m_hist;
    // The other side of the transfer, chosen among the category's departments where possible.
    const int other = otherDept(*e.Depts, e.Dept);
    const TDept &target = m_depts.at(other);
    const QString &otherPlace = r.Pick(target.Places);
    const QString &otherPerson = r.Pick(target.People);

    TMoveRec m;
    m.AssetId = e.Id;
    m.MoveDate = day;
    m.Reason = r.Pick(reasons);
    // Approved: from the other department to the present one, so Dept2, Place2 and Person2 equal
    // the ledger. Pending: from the present values to the other department.
    if (approved) {
        m.Dept1 = target.Id;
        m.Place1 = otherPlace;
        m.Person1 = otherPerson;
        m.Dept2 = m_depts.at(e.Dept).Id;
        m.Place2 = e.Place;
        m.Person2 = e.Person;
    } else {
        m.Dept1 = m_depts.at(e.Dept).Id;
        m.Place1 = e.Place;
        m.Person1 = e.Person;
        m.Dept2 = target.Id;
        m.Place2 = otherPlace;
        m.Person2 = otherPerson;
    }
    // The person handing over belongs to the present department in both directions.
    m.Handman = r.Pick(m_depts.at(e.Dept).People);
    m.Billman = r.Pick(m_clerks);
    m.BillTime = r.WorkTime(day);
    if (approved) {
        m.Checkman = r.Pick(m_approvers);
        m.CheckTime = approvalTime(m.BillTime);
    }
    if (r.Chance(0.3))
        m.Remarks = r.Pick(notes);
    m.Order = OrderKey(m.BillTime);
    m_moves.push_back(m);
}

// Queues a discard with a cost of 0 to 3000 in steps of 10; only approved ones get an approver and
// time.
void TDemoWriter::addDiscard(const TEqui &e, const QDate &day, bool approved)
{
    static const QStringList kinds = { u"变卖处置"_s, u"拆解回收"_s, u"作价转让"_s, u"报废处置"_s };
    static const QStringList reasons = { u"超过使用年限"_s, u"技术落后,能耗高"_s, u"损坏严重,无修复价值"_s,
                                         u"安全性能不达标"_s, u"维修费用超过重置成本"_s };
    static const QStringList notes = { u"残值已入账"_s, u"拆下的可用备件已入库"_s, u"经设备管理委员会审议"_s };
    TRandom &r = m_hist;
    TDiscardRec d;
    d.AssetId = e.Id;
    d.DisDate = day;
    d.Kind = r.Pick(kinds);
    d.Cost = double(r.Int(0, 300) * 10);
    d.Reason = r.Pick(reasons);
    d.Handman = r.Pick(m_depts.at(e.Dept).People);
    if (r.Chance(0.3))
        d.Remarks = r.Pick(notes);
    d.Billman = r.Pick(m_clerks);
    d.BillTime = r.WorkTime(day);
    if (approved) {
        d.Checkman = r.Pick(m_approvers);
        d.CheckTime = approvalTime(d.BillTime);
    }
    d.Order = OrderKey(d.BillTime);
    m_discards.push_back(d);
}

// Queues a repair order of the piece on day; finished orders get a finish, costs, hours and
// acceptance, open ones none of them. planAccidents changes the order it just added through
// m_repairs.back().
void TDemoWriter::addRepair(const TEqui &e, const QDate &day, bool finished)
{
    static const QStringList classes = { u"小修"_s, u"中修"_s, u"项修"_s, u"大修"_s };
    static const double classFactor[] = { 1.0, 2.5, 3.0, 6.0 };
    static const QStringList notes
        = { u"更换的备件已入账"_s, u"运行一周后复查"_s, u"建议纳入下次大修"_s, u"属保修期内免费维修"_s };
    TRandom &r = m_hist;
    TRepairRec p;
    p.AssetId = e.Id;
    p.ViaApp = r.Chance(0.25);
    p.Finished = finished;
    p.RepairDate = day;
    const auto faults = m_faults.constFind(e.Prefix);
    // The fault comes from the list of the piece's top-level prefix; a prefix without one gets a
    // general fault.
    if (faults != m_faults.constEnd() && !faults->isEmpty()) {
        const TFault &f = r.Pick(*faults);
        p.Trouble = f.Trouble;
        p.Details = f.Details;
    } else {
        p.Trouble = u"运行异常"_s;
        p.Details = u"检查调整后恢复正常"_s;
    }
    p.Handman = e.Person;
    // Weights by class: mostly small repairs; the class also scales cost and hours through
    // classFactor.
    const int cls = r.Weighted({ 60, 25, 10, 5 });
    p.Class = classes.at(cls);

    // 60% by the company's own team, 25% by the maker's service and 15% by a contractor.
    const int who = r.Weighted({ 60, 25, 15 });
    if (who == 0) {
        const bool electric = e.Prefix == u"DQ"_s || e.Prefix == u"IT"_s;
        p.Factory = electric ? u"本厂电修班"_s : u"本厂机修班"_s;
        const int team = deptByName(electric ? u"电修班"_s : u"机修班"_s);
        // Without a team department of that name the repairmen stay empty and are written as NULL.
        if (team >= 0) {
            const QStringList &people = m_depts.at(team).People;
            QString names = r.Pick(people);
            if (r.Chance(0.4)) {
                const QString &second = r.Pick(people);
                // A second repairman is added only when the draw differs from the first.
                if (second != names)
                    names = QString(names + u"、"_s + second);
            }
            p.Repairmans = names;
        }
    } else if (who == 1) {
        p.Factory = QString(e.Maker + u"售后服务部"_s);
        p.Repairmans = PersonName(r);
    } else {
        p.Factory = r.Pick(m_contractors);
        p.Repairmans = PersonName(r);
    }

    p.BillTime = r.WorkTime(day);
    if (finished) {
        p.FinishDate = std::min(day.addDays(r.Int(0, 10)), HistoryEnd);
        // A share of the value times the class factor, kept within 150 and 300000 and rounded to
        // 10: value 100000, share 0.01 and factor 2.5 give 2500.
        const double base = e.Value * r.Real(0.002, 0.02) * classFactor[cls];
        p.Cost = std::round(std::clamp(base, 150.0, 300000.0) / 10.0) * 10.0;
        p.PartCost = std::round(p.Cost * r.Real(0.2, 0.7));
        // Half of 2 to 48 hours times the class factor, at most 200: a draw of 10 with factor 3
        // gives 15 hours.
        p.Hours = std::min(200.0, double(r.Int(2, 48)) / 2.0 * classFactor[cls]);
        p.Acpman = r.Pick(m_depts.at(e.Dept).People);
        p.AcpDate = r.WorkTime(std::min(p.FinishDate.addDays(r.Int(0, 1)), HistoryEnd));
        // Acceptance on the repair day itself can fall before the bill's moment; it is moved an
        // hour after the bill.
        if (p.AcpDate < p.BillTime)
            p.AcpDate = p.BillTime.addSecs(3600);
        if (r.Chance(0.15))
            p.Remark = r.Pick(notes);
        // 15% of finished orders are still unapproved.
        if (r.Chance(0.85)) {
            p.Checkman = r.Pick(m_approvers);
            p.CheckTime = approvalTime(p.AcpDate);
        }
    } else {
        // Half the open orders note that the parts are awaited; the rest keep no details.
        p.Details = r.Chance(0.5) ? u"已拆检,等待备件到货"_s : QString();
    }
    p.Billman = r.Pick(m_clerks);
    p.Order = OrderKey(p.BillTime);
    m_repairs.push_back(p);
}

// Completes the queues and writes them. planAccidents must run before the repairs are sorted,
// since it adds orders of its own.
void TDemoWriter::writeHistory()
{
    planRents();
    planAccidents(); // adds the repairs of accidents
    planSpecial();
    // Keys follow the time the requests were written.
    const auto byOrder = [](const auto &a, const auto &b) { return a.Order < b.Order; };
    std::stable_sort(m_moves.begin(), m_moves.end(), byOrder);
    std::stable_sort(m_states.begin(), m_states.end(), byOrder);
    std::stable_sort(m_discards.begin(), m_discards.end(), byOrder);
    std::stable_sort(m_repairs.begin(), m_repairs.end(), byOrder);
    std::stable_sort(m_rents.begin(), m_rents.end(), byOrder);
    say(u"写入设备调拨 %1 条..."_s.arg(qint64(m_moves.size())));
    writeMoves();
    say(u"写入设备状态变更 %1 条..."_s.arg(qint64(m_states.size())));
    writeStates();
    say(u"写入设备报废 %1 条..."_s.arg(qint64(m_discards.size())));
    writeDiscards();
    say(u"写入维修工单 %1 条..."_s.arg(qint64(m_repairs.size())));
    writeRepairs();
    say(u"写入设备租赁 %1 条..."_s.arg(qint64(m_rents.size())));
    writeRents();
    say(u"写入设备事故 %1 条..."_s.arg(qint64(m_accidents.size())));
    writeAccidents();
    say(u"写入特种设备 %1 台..."_s.arg(qint64(m_specials.size())));
    writeSpecial();
}

void TDemoWriter::writeMoves()
{
    if (m_moves.empty())
        return;
    auto cmd = m_db.CreateCommand(
        u"insert into moves(Id, AssetId, MoveDate, MoveReason, UseDeptId1, UseDeptId2, Fixplace1, Fixplace2, Functionary1, Functionary2, Handman, Billman, BillTime, Checkman, CheckTime, Remarks)values(:Id, :AssetId, :MoveDate, :MoveReason, :UseDeptId1, :UseDeptId2, :Fixplace1, :Fixplace2, :Functionary1, :Functionary2, :Handman, :Billman, :BillTime, :Checkman, :CheckTime, :Remarks)"_s);
    // Keys continue above the table's largest, in bill-time order.
    int id = largestKey(u"moves"_s);
    for (const TMoveRec &m : m_moves) {
        cmd->SetParam(u"Id"_s, ++id);
        cmd->SetParam(u"AssetId"_s, m.AssetId);
        cmd->SetParam(u"MoveDate"_s, m.MoveDate);
        cmd->SetParam(u"MoveReason"_s, m.Reason);
        cmd->SetParam(u"UseDeptId1"_s, m.Dept1);
        cmd->SetParam(u"UseDeptId2"_s, m.Dept2);
        cmd->SetParam(u"Fixplace1"_s, m.Place1);
        cmd->SetParam(u"Fixplace2"_s, m.Place2);
        cmd->SetParam(u"Functionary1"_s, m.Person1);
        cmd->SetParam(u"Functionary2"_s, m.Person2);
        cmd->SetParam(u"Handman"_s, m.Handman);
        cmd->SetParam(u"Billman"_s, m.Billman);
        cmd->SetParam(u"BillTime"_s, m.BillTime);
        // Pending requests leave approver and time empty, written as NULL.
        cmd->SetParam(u"Checkman"_s, TextOrNull(m.Checkman));
        cmd->SetParam(u"CheckTime"_s, TimeOrNull(m.CheckTime));
        cmd->SetParam(u"Remarks"_s, TextOrNull(m.Remarks));
        cmd->Execute();
    }
}

void TDemoWriter::writeStates()
{
    if (m_states.empty())
        return;
    auto cmd = m_db.CreateCommand(
        u"insert into states(Id, AssetId, ChgDate, StateId1, StateId2, Remarks, Billman, BillTime, Checkman, CheckTime)values(:Id, :AssetId, :ChgDate, :StateId1, :StateId2, :Remarks, :Billman, :BillTime, :Checkman, :CheckTime)"_s);
    int id = largestKey(u"states"_s);
    for (const TStateRec &s : m_states) {
        cmd->SetParam(u"Id"_s, ++id);
        cmd->SetParam(u"AssetId"_s, s.AssetId);
        cmd->SetParam(u"ChgDate"_s, s.ChgDate);
        cmd->SetParam(u"StateId1"_s, s.State1);
        cmd->SetParam(u"StateId2"_s, s.State2);
        cmd->SetParam(u"Remarks"_s, TextOrNull(s.Remarks));
        cmd->SetParam(u"Billman"_s, s.Billman);
        cmd->SetParam(u"BillTime"_s, s.BillTime);
        cmd->SetParam(u"Checkman"_s, TextOrNull(s.Checkman));
        cmd->SetParam(u"CheckTime"_s, TimeOrNull(s.CheckTime));
        cmd->Execute();
    }
}

void TDemoWriter::writeDiscards()
{
    if (m_discards.empty())
        return;
    auto cmd = m_db.CreateCommand(
        u"insert into discards(Id, AssetId, DisDate, DisKind, DisCost, DisReason, Handman, Remarks, Billman, BillTime, Checkman, CheckTime)values(:Id, :AssetId, :DisDate, :DisKind, :DisCost, :DisReason, :Handman, :Remarks, :Billman, :BillTime, :Checkman, :CheckTime)"_s);
    int id = largestKey(u"discards"_s);
    for (const TDiscardRec &d : m_discards) {
        cmd->SetParam(u"Id"_s, ++id);
        cmd->SetParam(u"AssetId"_s, d.AssetId);
        cmd->SetParam(u"DisDate"_s, d.DisDate);
        cmd->SetParam(u"DisKind"_s, d.Kind);
        cmd->SetParam(u"DisCost"_s, d.Cost);
        cmd->SetParam(u"DisReason"_s, d.Reason);
        cmd->SetParam(u"Handman"_s, d.Handman);
        cmd->SetParam(u"Remarks"_s, TextOrNull(d.Remarks));
        cmd->SetParam(u"Billman"_s, d.Billman);
        cmd->SetParam(u"BillTime"_s, d.BillTime);
        cmd->SetParam(u"Checkman"_s, TextOrNull(d.Checkman));
        cmd->SetParam(u"CheckTime"_s, TimeOrNull(d.CheckTime));
        cmd->Execute();
    }
}

// Writes the repair orders in bill-time order; each is linked to exactly one of its accident, a
// new repair application or the equipment itself.
void TDemoWriter::writeRepairs()
{
    if (m_repairs.empty())
        return;
    // Most orders are raised on the equipment itself; a quarter come from an
    // ad-hoc repair application, which is written first; a few from an accident.
    auto app = m_db.CreateCommand(u"insert into repairapps(Id, Code, AssetId)values(:Id, :Code, :AssetId)"_s);
    auto cmd = m_db.CreateCommand(
        u"insert into repairs(Id, Code, RepairDate, FinishDate, Trouble, Handman, Acpman, AcpDate, RepairClass, RepairFactory, Repairmans, RepairDetails, RepairCost, Partcost, RepairHours, Remark, Billman, BillTime, Checkman, CheckTime, AppId, AccId, EqiId)values(:Id, :Code, :RepairDate, :FinishDate, :Trouble, :Handman, :Acpman, :AcpDate, :RepairClass, :RepairFactory, :Repairmans, :RepairDetails, :RepairCost, :Partcost, :RepairHours, :Remark, :Billman, :BillTime, :Checkman, :CheckTime, :AppId, :AccId, :EqiId)"_s);
    int id = largestKey(u"repairs"_s);
    int appId = largestKey(u"repairapps"_s);
    for (const TRepairRec &p : m_repairs) {
        ++id;
        QVariant appKey;
        QVariant eqiKey;
        QVariant accKey;
        // An accident link takes precedence over ViaApp, so an accident order never gets an
        // application.
        if (p.AccId > 0) {
            accKey = p.AccId;
        } else if (p.ViaApp) {
            ++appId;
            app->SetParam(u"Id"_s, appId);
            // The application number is LX, the repair year and the application key in six digits.
            app->SetParam(u"Code"_s, u"LX%1%2"_s.arg(p.RepairDate.year()).arg(appId, 6, 10, QChar(u'0')));
            app->SetParam(u"AssetId"_s, p.AssetId);
            app->Execute();
            appKey = appId;
        } else {
            eqiKey = p.AssetId;
        }
        cmd->SetParam(u"Id"_s, id);
        // WX, the repair year and the order key in six digits, unique because keys are.
        cmd->SetParam(u"Code"_s, u"WX%1%2"_s.arg(p.RepairDate.year()).arg(id, 6, 10, QChar(u'0')));
        cmd->SetParam(u"RepairDate"_s, p.RepairDate);
        cmd->SetParam(u"FinishDate"_s, DateOrNull(p.FinishDate));
        cmd->SetParam(u"Trouble"_s, p.Trouble);
        cmd->SetParam(u"Handman"_s, p.Handman);
        cmd->SetParam(u"Acpman"_s, TextOrNull(p.Acpman));
        cmd->SetParam(u"AcpDate"_s, TimeOrNull(p.AcpDate));
        cmd->SetParam(u"RepairClass"_s, p.Class);
        cmd->SetParam(u"RepairFactory"_s, p.Factory);
        cmd->SetParam(u"Repairmans"_s, TextOrNull(p.Repairmans));
        cmd->SetParam(u"RepairDetails"_s, TextOrNull(p.Details));
        // Costs and hours of unfinished orders are written as NULL, not as zero.
        cmd->SetParam(u"RepairCost"_s, p.Finished ? QVariant(p.Cost) : QVariant());
        cmd->SetParam(u"Partcost"_s, p.Finished ? QVariant(p.PartCost) : QVariant());
        cmd->SetParam(u"RepairHours"_s, p.Finished ? QVariant(p.Hours) : QVariant());
        cmd->SetParam(u"Remark"_s, TextOrNull(p.Remark));
        cmd->SetParam(u"Billman"_s, p.Billman);
        cmd->SetParam(u"BillTime"_s, p.BillTime);
        cmd->SetParam(u"Checkman"_s, TextOrNull(p.Checkman));
        cmd->SetParam(u"CheckTime"_s, TimeOrNull(p.CheckTime));
        cmd->SetParam(u"AppId"_s, appKey);
        cmd->SetParam(u"AccId"_s, accKey);
        cmd->SetParam(u"EqiId"_s, eqiKey);
        cmd->Execute();
    }
}

// ---------------------------------------------------------------------------
// Rentals, accidents and the inspections of special equipment.

// wanted different positions below n.
QSet<int> TDemoWriter::pickPositions(int n, int wanted)
{
    QSet<int> picked;
    wanted = std::min(wanted, n);
    while (picked.size() < wanted)
        picked.insert(m_more.Int(0, n - 1));
    return picked;
}

// The lines of a pick list, or fallback when it is empty.
QStringList TDemoWriter::pickList(int key, const QStringList &fallback)
{
    TRecordSet set(&m_db);
    // A missing row, like a list with only blank lines, ends in the fallback.
    set.OpenSql(u"select Vstr from keyvalue where KeyId=:KeyId"_s, { Param(u"KeyId"_s, key) });
    TDataSet *ds = set.DataSet();
    QStringList lines;
    if (!ds->IsEmpty()) {
        ds->First();
        // Lines as PickListLines splits the stored text, trimmed and without empty ones.
        for (const QString &line : PickListLines(ds->Field(0)->AsString())) {
            const QString text = line.trimmed();
            if (!text.isEmpty())
                lines << text;
        }
    }
    return lines.isEmpty() ? fallback : lines;
}

// Plans the rentals from the drawn candidates that qualify, with a mix of contracts due this week,
// overdue, returned and still out, all drawn from m_more.
void TDemoWriter::planRents()
{
    static const QStringList notes = { u"押金已收"_s, u"承租方自备操作人员"_s, u"已续租一次"_s, u"随机附件一并出租"_s };
    static const QStringList mobiles
        = { u"138"_s, u"139"_s, u"135"_s, u"137"_s, u"158"_s, u"186"_s, u"189"_s, u"133"_s };
    const QStringList lessees = Lessees();
    const QStringList terms = RentTerms();
    TRandom &r = m_more;
    // Production and transport equipment in service and in use for some
    // months can be rented out.
    static const QStringList rentable = { u"JX"_s, u"DQ"_s, u"YQ"_s, u"YS"_s };
    std::vector<TEqui> items;
    // Only pieces of the rentable prefixes, in use, spare or idle, and in use at least 90 days
    // before HistoryEnd qualify.
    for (const TEqui &e : m_rentItems)
        if ((e.Status == sxInUse || e.Status == sxSpare || e.Status == sxIdle) && e.UseDate.addDays(90) <= HistoryEnd
            && rentable.contains(e.Prefix))
            items.push_back(e);
    // Random candidates are dropped until the wanted number is left; with fewer qualifying pieces
    // all are kept.
    while (int(items.size()) > m_rentsWanted)
        items.erase(items.begin() + r.Int(0, int(items.size()) - 1));

    // Two fall due in the week the history ends in (weeks begin on Sunday),
    // two are overdue, the others were returned or are out for a while.
    enum { rkDue, rkOverdue, rkReturned, rkOut };
    // The first two kinds are due and the next two overdue, the rest 60% returned and 40% out;
    // with fewer than four items fewer of the first kinds exist.
    std::vector<int> kinds(items.size(), rkReturned);
    for (std::size_t k = 0; k < kinds.size(); ++k)
        kinds[k] = k < 2 ? rkDue : (k < 4 ? rkOverdue : (r.Chance(0.6) ? rkReturned : rkOut));
    // A Fisher-Yates shuffle, so the due and overdue contracts land on random items.
    for (std::size_t k = kinds.size(); k > 1; --k)
        std::swap(kinds[k - 1], kinds[std::size_t(r.Int(0, int(k) - 1))]);
    // dayOfWeek runs 1 (Monday) to 7 (Sunday); taking it mod 7 makes Sunday 0, so this is the
    // Saturday of a Sunday-to-Saturday week: from a Wednesday (3) 3 days on, from a Sunday 6.
    const QDate weekEnd = HistoryEnd.addDays(6 - HistoryEnd.dayOfWeek() % 7);

    for (std::size_t k = 0; k < items.size(); ++k) {
        const TEqui &e = items[k];
        const QDate from = e.UseDate.addDays(30);
        TRentRec t;
        t.AssetId = e.Id;
        switch (kinds[k]) {
        case rkDue:
            // Due contracts end between HistoryEnd and the end of its week and ran 30 to 120 days.
            t.EndDate = r.Day(HistoryEnd, weekEnd);
            t.BeginDate = t.EndDate.addDays(-r.Int(30, 120));
            break;
        case rkOverdue:
            // Overdue contracts ended 3 to 40 days before HistoryEnd and have no return date.
            t.EndDate = HistoryEnd.addDays(-r.Int(3, 40));
            t.BeginDate = t.EndDate.addDays(-r.Int(30, 180));
            break;
        case rkReturned:
            // Returned contracts began at least 40 days before HistoryEnd, ended before it and
            // came back up to 5 days early or 3 days late, but after the first day and not after
            // HistoryEnd.
            t.BeginDate = r.Day(from, HistoryEnd.addDays(-40));
            t.EndDate = std::min(t.BeginDate.addDays(r.Int(15, 180)), HistoryEnd.addDays(-1));
            t.ReturnDate = std::clamp(t.EndDate.addDays(r.Int(-5, 3)), t.BeginDate.addDays(1), HistoryEnd);
            break;
        default:
            // Contracts still out began in the last 150 days and end at least 3 days after this
            // week.
            t.BeginDate = r.Day(std::max(from, HistoryEnd.addDays(-150)), HistoryEnd.addDays(-5));
            t.EndDate = weekEnd.addDays(r.Int(3, 200));
            break;
        }
        // No contract may begin within the first 30 days of use, whatever its kind drew.
        t.BeginDate = std::max(t.BeginDate, from);
        t.RentDate = t.BeginDate.addDays(-r.Int(0, 7));
        t.Lessee = r.Pick(lessees);
        t.Linkman = PersonName(r);
        if (r.Chance(0.7))
            t.Linktel = r.Pick(mobiles) + QString::number(r.Int(10000000, 99999999));
        else
            t.Linktel = u"0571-8%1"_s.arg(r.Int(1000000, 9999999));
        // One to two tenths of a percent of the value per day, rounded to 10 and at least 30: a
        // value of 50000 at 0.001 gives 50.
        t.DayPrice = std::max(30.0, std::round(e.Value * r.Real(0.0008, 0.002) / 10.0) * 10.0);
        // Both ends count: a contract from one day to 30 days later is 31 days.
        t.Total = t.DayPrice * double(t.BeginDate.daysTo(t.EndDate) + 1);
        t.Handman = r.Pick(m_clerks);
        t.Contents = r.Pick(terms);
        if (r.Chance(0.3))
            t.Notes = r.Pick(notes);
        t.Order = t.RentDate.toJulianDay();
        m_rents.push_back(t);
    }
}

// Plans accidents of the drawn candidates whose model fits a case, gives them keys and numbers in
// time order, and raises a repair order for every other one.
void TDemoWriter::planAccidents()
{
    // The lists the user keeps under these keys are used where present, otherwise the three given
    // here; a shorter list makes the index clamps below matter.
    const QStringList levels = pickList(110, { u"一般事故"_s, u"较大事故"_s, u"重大事故"_s });
    const QStringList natures = pickList(111, { u"责任事故"_s, u"非责任事故"_s, u"自然灾害事故"_s });
    const QList<TAccidentCase> cases = AccidentCases();
    // Loss ranges of the three levels, each starting where the previous ends.
    static const double lossRange[3][2] = { { 500.0, 30000.0 }, { 30000.0, 200000.0 }, { 200000.0, 1000000.0 } };
    const QDate earliest(2018, 1, 1);
    TRandom &r = m_more;
    // Accidents befall equipment of the models some of the cases fit.
    std::vector<TEqui> items;
    std::vector<QList<int>> fitting;
    for (const TEqui &e : m_accidentItems) {
        QList<int> fit;
        // A case fits when any of its model fragments appears in the model name; each case is
        // counted once.
        for (int c = 0; c < int(cases.size()); ++c)
            for (const QString &model : cases.at(c).Models)
                if (e.Model.contains(model)) {
                    fit << c;
                    break;
                }
        // Only pieces in use at least 60 days before HistoryEnd that fit a case qualify.
        if (e.UseDate.addDays(60) <= HistoryEnd && !fit.isEmpty()) {
            items.push_back(e);
            fitting.push_back(fit);
        }
    }
    // Both vectors drop the same position, so fitting[k] stays the list of items[k].
    while (int(items.size()) > m_accidentsWanted) {
        const int drop = r.Int(0, int(items.size()) - 1);
        items.erase(items.begin() + drop);
        fitting.erase(fitting.begin() + drop);
    }

    // Item and Case point into items and cases, which are not changed while these pointers are
    // used.
    struct TPlanned
    {
        TAccidentRec Rec;
        const TEqui *Item = nullptr;
        const TAccidentCase *Case = nullptr;
    };
    std::vector<TPlanned> planned;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const TEqui &e = items[k];
        TPlanned p;
        p.Item = &e;
        p.Case = &cases.at(r.Pick(fitting[k]));
        TAccidentRec &a = p.Rec;
        a.AssetId = e.Id;
        a.DeptId = m_depts.at(e.Dept).Id;
        // At least 30 days after the start of use and not before the earliest accident date, in
        // working hours.
        a.Time = r.WorkTime(r.Day(std::max(e.UseDate.addDays(30), earliest), HistoryEnd));
        a.Place = e.Place;
        a.Operator = e.Person;
        a.Condition = p.Case->Condition;
        a.Reporter = r.Pick(m_depts.at(e.Dept).People);
        // The level follows the loss, which cannot much exceed the value.
        const int drawn = r.Weighted({ 85, 12, 3 });
        const double loss = r.Real(lossRange[drawn][0], lossRange[drawn][1]);
        a.Loss = std::round(std::min(loss, std::max(500.0, e.Value * 0.8)) / 100.0) * 100.0;
        const int level = a.Loss >= lossRange[2][0] ? 2 : (a.Loss >= lossRange[1][0] ? 1 : 0);
        // An index past a shorter pick list takes its last entry.
        a.Level = levels.at(std::min(int(levels.size()) - 1, level));
        a.Nature = natures.at(std::min(int(natures.size()) - 1, p.Case->Nature));
        a.Brief = p.Case->Brief;
        a.Invest = p.Case->Invest;
        // The lessons of a recent accident are not drawn yet.
        if (a.Time.date().daysTo(HistoryEnd) >= 14)
            a.Summary = p.Case->Summary;
        planned.push_back(p);
    }
    // Stable by time, so keys and the every-other rule below follow the dates.
    std::stable_sort(planned.begin(), planned.end(),
                     [](const TPlanned &a, const TPlanned &b) { return a.Rec.Time < b.Rec.Time; });

    int id = largestKey(u"accidents"_s);
    QSet<QString> codes;
    for (std::size_t k = 0; k < planned.size(); ++k) {
        TAccidentRec &a = planned[k].Rec;
        a.Id = ++id;
        // The number is the moment of the accident, one second on if taken.
        for (QDateTime at = a.Time; a.Code.isEmpty() || codes.contains(a.Code); at = at.addSecs(1))
            a.Code = u"SGBG"_s + at.toString(u"yyyyMMddhhmmss"_s);
        codes.insert(a.Code);
        // Every other accident needed a repair order of its own; a recent
        // one is still being repaired.
        if (k % 2 == 0) {
            const QDate day = std::min(a.Time.date().addDays(r.Int(0, 2)), HistoryEnd);
            // Only repairs begun at least 10 days before HistoryEnd are finished.
            addRepair(*planned[k].Item, day, day.daysTo(HistoryEnd) >= 10);
            TRepairRec &order = m_repairs.back();
            order.AccId = a.Id;
            // The order is linked to the accident through AccId, which writeRepairs checks before
            // ViaApp.
            order.ViaApp = false;
            order.Trouble = planned[k].Case->Trouble;
            if (order.Finished) {
                order.Details = planned[k].Case->Repair;
                // Most of the loss is the repair.
                order.Cost = std::max(150.0, std::round(a.Loss * r.Real(0.4, 0.8) / 10.0) * 10.0);
                order.PartCost = std::round(order.Cost * r.Real(0.2, 0.7));
            }
        }
        m_accidents.push_back(a);
    }
}

// Builds the inspection settings and one to three past inspections of every special piece still in
// service, so the next inspection falls due ahead, soon or overdue.
void TDemoWriter::planSpecial()
{
    static const QStringList installers = { u"杭州特种设备安装工程有限公司"_s, u"浙江华通机电安装有限公司"_s,
                                            u"宁波华通电气安装工程有限公司"_s, u"浙江省工业设备安装集团有限公司"_s };
    static const QStringList remarks
        = { u"安全附件随同校验"_s, u"检验报告原件存档案室"_s, u"上次检验提出的问题已整改"_s };
    if (m_specialItems.empty())
        return;
    // Default unit keys by code, replaced by the keys careunits holds for the same codes after
    // trimming and lowering.
    m_units = { { u"d"_s, 1 }, { u"ww"_s, 2 }, { u"m"_s, 3 }, { u"yyyy"_s, 4 } };
    {
        TRecordSet set(&m_db);
        set.OpenSql(u"select Id, Code from careunits"_s);
        TDataSet *ds = set.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            m_units.insert(ds->Field(1)->AsString().trimmed().toLower(), ds->Field(0)->AsInteger());
    }
    TRandom &r = m_more;
    for (const TEqui &e : m_specialItems) {
        // Scrapped pieces and pieces in use less than 20 days are not inspected.
        if (e.Status == sxScrapped || e.UseDate.addDays(20) > HistoryEnd)
            continue;
        TSpecialRec s;
        s.AssetId = e.Id;
        // The statutory period by the kind of equipment; some are checked by
        // the company itself at shorter intervals.
        QString unit = u"yyyy"_s;
        int count = 1;
        QString letter;
        if (e.Model.contains(u"电梯"_s)) {
            letter = u"梯"_s;
        } else if (e.Model.contains(u"起重机"_s)) {
            letter = u"起"_s;
            // Cranes are inspected every one or two years, the last kind every one or three, the
            // others yearly.
            count = r.Chance(0.5) ? 2 : 1;
        } else if (e.Model.contains(u"锅炉"_s)) {
            letter = u"锅"_s;
        } else if (e.Model.contains(u"叉车"_s) || e.Model.contains(u"牵引车"_s)) {
            letter = u"车"_s;
        } else {
            letter = u"容"_s;
            count = r.Chance(0.5) ? 3 : 1;
        }
        // 80% keep the statutory period; 12% are checked by the company every 6 months and 8%
        // every 2 weeks.
        const int own = r.Weighted({ 80, 12, 8 });
        if (own == 1) {
            unit = u"m"_s;
            count = 6;
        } else if (own == 2) {
            unit = u"ww"_s;
            count = 2;
        }
        // Only yearly periods count as statutory; they decide the inspection type and that an
        // outside inspector signs.
        const bool statutory = unit == u"yyyy"_s;
        s.Checkdays = count;
        s.UnitId = m_units.value(unit);
        // Periods that are not statutory and two-year periods are periodic; otherwise three years
        // give the full inspection and one year the annual check.
        if (!statutory || count == 2)
            s.Checktype = u"定期检验"_s;
        else
            s.Checktype = count >= 3 ? u"全面检验"_s : u"年度检查"_s;
        // The kind letter, two digits from 10 to 17, fixed text, five digits and the two last
        // digits of the year of use.
        s.UseCode = u"%1%2浙A%3(%4)"_s.arg(letter)
                        .arg(r.Int(10, 17))
                        .arg(r.Int(1, 99999), 5, 10, QChar(u'0'))
                        .arg(e.UseDate.year() % 100, 2, 10, QChar(u'0'));
        s.Designer = e.Maker;
        s.Installer = letter == u"梯"_s ? QString(e.Maker + u"安装维保分公司"_s) : r.Pick(installers);
        s.Careman = r.Pick(m_depts.at(e.Dept).People);
        if (r.Chance(0.2))
            s.Remarks = r.Pick(remarks);

        // The next inspection falls due mostly some time ahead; some within a
        // month, some are overdue.
        const QDate periodLater = AddPeriod(HistoryEnd, unit, count);
        const int periodDays = int(HistoryEnd.daysTo(periodLater));
        const int when = r.Weighted({ 76, 12, 12 });
        int ahead = 0;
        // Mostly from a month (or half a period when shorter) to the end of the period ahead; 12%
        // within 30 days; 12% overdue by up to 60 days or a period.
        if (when == 0)
            ahead = r.Int(std::min(31, periodDays / 2), periodDays - 1);
        else if (when == 1)
            ahead = r.Int(0, std::min(30, periodDays - 1));
        else
            ahead = -r.Int(1, std::min(60, periodDays));
        // Last inspection one period before the due day, not after HistoryEnd: a yearly period 100
        // days ahead puts it about 265 days before HistoryEnd.
        QDate last = std::min(AddPeriod(HistoryEnd.addDays(ahead), unit, -count), HistoryEnd);
        // An inspection before the start of use moves to within 20 days after it.
        if (last < e.UseDate)
            last = std::min(e.UseDate.addDays(r.Int(0, 20)), HistoryEnd);
        std::vector<QDate> days { last };
        const int checks = r.Int(1, 3);
        // Earlier inspections go back a whole period each and stop before the start of use,
        // inserted in front so the list runs oldest first.
        for (int k = 1; k < checks; ++k) {
            const QDate earlier = AddPeriod(last, unit, -count * k);
            if (earlier < e.UseDate)
                break;
            days.insert(days.begin(), earlier);
        }
        for (const QDate &day : days) {
            TCheckRec c;
            c.Day = day;
            c.Code = u"JY%1%2"_s.arg(day.year()).arg(r.Int(1, 99999), 5, 10, QChar(u'0'));
            // Statutory inspections are signed by an outside person, the others by someone of the
            // using department.
            c.Man = statutory ? PersonName(r) : r.Pick(m_depts.at(e.Dept).People);
            s.Checks.push_back(c);
        }
        m_specials.push_back(s);
    }
}

// Writes the rentals in the order of the day they were signed, under consecutive keys.
void TDemoWriter::writeRents()
{
    if (m_rents.empty())
        return;
    auto cmd = m_db.CreateCommand(
        u"insert into rents(Id, AssetId, RentDate, Lessee, Linkman, Linktel, BeginDate, EndDate, ContractCode, DayPrice, TotalFund, Handman, Contents, Notes, ReturnDate)values(:Id, :AssetId, :RentDate, :Lessee, :Linkman, :Linktel, :BeginDate, :EndDate, :ContractCode, :DayPrice, :TotalFund, :Handman, :Contents, :Notes, :ReturnDate)"_s);
    int id = largestKey(u"rents"_s);
    for (const TRentRec &t : m_rents) {
        ++id;
        cmd->SetParam(u"Id"_s, id);
        cmd->SetParam(u"AssetId"_s, t.AssetId);
        cmd->SetParam(u"RentDate"_s, t.RentDate);
        cmd->SetParam(u"Lessee"_s, t.Lessee);
        cmd->SetParam(u"Linkman"_s, t.Linkman);
        cmd->SetParam(u"Linktel"_s, t.Linktel);
        cmd->SetParam(u"BeginDate"_s, t.BeginDate);
        cmd->SetParam(u"EndDate"_s, t.EndDate);
        // ZL, the year signed and the key in four digits.
        cmd->SetParam(u"ContractCode"_s, u"ZL%1%2"_s.arg(t.RentDate.year()).arg(id, 4, 10, QChar(u'0')));
        cmd->SetParam(u"DayPrice"_s, t.DayPrice);
        cmd->SetParam(u"TotalFund"_s, t.Total);
        cmd->SetParam(u"Handman"_s, t.Handman);
        cmd->SetParam(u"Contents"_s, t.Contents);
        cmd->SetParam(u"Notes"_s, TextOrNull(t.Notes));
        cmd->SetParam(u"ReturnDate"_s, DateOrNull(t.ReturnDate));
        cmd->Execute();
    }
}

// Keys were set in planAccidents, so the AccId of the repair orders already written matches these
// rows.
void TDemoWriter::writeAccidents()
{
    if (m_accidents.empty())
        return;
    auto cmd = m_db.CreateCommand(
        u"insert into accidents(Id, Code, AssetId, AccDate, AccDeptId, AccFixplace, AccFunctionary, AccStatus, Reportman, AccClass, AccProp, AccMoney, AccBrief, Invests, Summery)values(:Id, :Code, :AssetId, :AccDate, :AccDeptId, :AccFixplace, :AccFunctionary, :AccStatus, :Reportman, :AccClass, :AccProp, :AccMoney, :AccBrief, :Invests, :Summery)"_s);
    for (const TAccidentRec &a : m_accidents) {
        cmd->SetParam(u"Id"_s, a.Id);
        cmd->SetParam(u"Code"_s, a.Code);
        cmd->SetParam(u"AssetId"_s, a.AssetId);
        cmd->SetParam(u"AccDate"_s, a.Time);
        cmd->SetParam(u"AccDeptId"_s, a.DeptId);
        cmd->SetParam(u"AccFixplace"_s, a.Place);
        cmd->SetParam(u"AccFunctionary"_s, a.Operator);
        cmd->SetParam(u"AccStatus"_s, a.Condition);
        cmd->SetParam(u"Reportman"_s, a.Reporter);
        cmd->SetParam(u"AccClass"_s, a.Level);
        cmd->SetParam(u"AccProp"_s, a.Nature);
        cmd->SetParam(u"AccMoney"_s, a.Loss);
        cmd->SetParam(u"AccBrief"_s, a.Brief);
        cmd->SetParam(u"Invests"_s, TextOrNull(a.Invest));
        cmd->SetParam(u"Summery"_s, TextOrNull(a.Summary));
        cmd->Execute();
    }
}

// Writes all inspections in date order across the pieces, then one settings row per piece keyed by
// its equipment and naming its newest inspection.
void TDemoWriter::writeSpecial()
{
    if (m_specials.empty())
        return;
    // Keys of the inspections follow their dates; every item names its latest.
    struct TCheckRef
    {
        QDate Day;
        std::size_t Item = 0;
        std::size_t Check = 0;
    };
    std::vector<TCheckRef> refs;
    for (std::size_t i = 0; i < m_specials.size(); ++i)
        for (std::size_t k = 0; k < m_specials[i].Checks.size(); ++k)
            refs.push_back({ m_specials[i].Checks[k].Day, i, k });
    // Stable, so inspections on the same day keep their piece order and the keys repeat with the
    // seed.
    std::stable_sort(refs.begin(), refs.end(), [](const TCheckRef &a, const TCheckRef &b) { return a.Day < b.Day; });
    auto check = m_db.CreateCommand(
        u"insert into checkups(Id, AssetId, ChkCode, ChkDate, Chkman)values(:Id, :AssetId, :ChkCode, :ChkDate, :Chkman)"_s);
    std::vector<int> latest(m_specials.size(), 0);
    int id = largestKey(u"checkups"_s);
    for (const TCheckRef &ref : refs) {
        const TSpecialRec &s = m_specials[ref.Item];
        const TCheckRec &c = s.Checks[ref.Check];
        ++id;
        check->SetParam(u"Id"_s, id);
        check->SetParam(u"AssetId"_s, s.AssetId);
        check->SetParam(u"ChkCode"_s, c.Code);
        check->SetParam(u"ChkDate"_s, c.Day);
        check->SetParam(u"Chkman"_s, c.Man);
        check->Execute();
        // The last check of a piece is its newest, since Checks runs oldest first; its key is kept
        // for LastChkId.
        if (ref.Check + 1 == s.Checks.size())
            latest[ref.Item] = id;
    }
    auto cmd = m_db.CreateCommand(
        u"insert into tezhongs(AssetId, Checktype, UseCode, Designer, Installer, Checkdays, DaysUnitId, Careman, Remarks, LastChkId)values(:AssetId, :Checktype, :UseCode, :Designer, :Installer, :Checkdays, :DaysUnitId, :Careman, :Remarks, :LastChkId)"_s);
    for (std::size_t i = 0; i < m_specials.size(); ++i) {
        const TSpecialRec &s = m_specials[i];
        cmd->SetParam(u"AssetId"_s, s.AssetId);
        cmd->SetParam(u"Checktype"_s, s.Checktype);
        cmd->SetParam(u"UseCode"_s, s.UseCode);
        cmd->SetParam(u"Designer"_s, s.Designer);
        cmd->SetParam(u"Installer"_s, s.Installer);
        cmd->SetParam(u"Checkdays"_s, s.Checkdays);
        cmd->SetParam(u"DaysUnitId"_s, s.UnitId);
        cmd->SetParam(u"Careman"_s, s.Careman);
        cmd->SetParam(u"Remarks"_s, TextOrNull(s.Remarks));
        // A piece without a written inspection gets NULL instead of key 0.
        cmd->SetParam(u"LastChkId"_s, latest[i] > 0 ? QVariant(latest[i]) : QVariant());
        cmd->Execute();
    }
}

} // namespace

// Runs one complete fill and returns the number of equipment rows; errors from the database or
// from a non-empty equipment table leave it as exceptions.
int FillDemoData(TDatabase &db, const TDemoOptions &options, const std::function<void(const QString &)> &log)
{
    TDemoWriter writer(db, options, log);
    return writer.Run();
}
