/*
 * Prepares each maintenance test on a fresh database: SetUp saves the process-wide current
 * operator and code right, clears the code right, logs in as "sa", and seeds four departments and
 * three equipment rows through parameterised inserts. TearDown in the header puts the saved
 * globals back, so SetUp must store them before LogIn overwrites CurrentOperator. Dump reads a
 * whole table back as one text that a test can compare.
 */
#include "MaintenanceTest.h"

using namespace Qt::StringLiterals;

void MaintenanceTest::SetUp()
{
    DbTest::SetUp();
    // Stored before LogIn repoints CurrentOperator at the fixture's own op, which lives only as
    // long as the fixture; TearDown restores both.
    m_savedOperator = CurrentOperator;
    m_savedRight = CurrentCodeRight;
    CurrentCodeRight = nullptr;
    LogIn(u"sa"_s, u"系统管理员"_s);
    const struct
    {
        int id;
        const char16_t *code, *name;
    } depts[] = {
        { 1, u"01", u"一车间" }, { 2, u"0101", u"机加班" }, { 3, u"0201", u"二车间设备组" }, { 4, u"02", u"二车间" }
    };
    // Each department's SlfId repeats its key and PrtId is 0 for all four, so the nesting of 0101
    // under 01 shows only in the codes.
    for (const auto &d : depts)
        db->ExecSql(u"insert into department(Id, Code, Name, SlfId, PrtId) values (:Id, :Code, :Name, :Id, 0)"_s,
                    { Param(u"Id"_s, d.id), Param(u"Code"_s, QString::fromUtf16(d.code)),
                      Param(u"Name"_s, QString::fromUtf16(d.name)) });
    const struct
    {
        int id;
        const char16_t *code, *name, *partNo, *maker;
        int dept;
    } items[] = { { 1, u"JX-001", u"车床", u"C6140", u"沈阳机床", 1 },
                  { 2, u"JX-002", u"铣床", u"X5032", u"北京一机", 2 },
                  { 3, u"DQ-010", u"变压器", u"S11-500", u"特变电工", 3 } };
    // Place and person are derived from the key, so item 2 gets 厂房2 and 操作员2; all three rows get
    // StatusId 1.
    for (const auto &e : items)
        db->ExecSql(u"insert into equipments(Id, Code, EqiName, PartNo, Manufactory, UseDeptId, Fixplace, "
                    u"Functionary, StatusId) values (:Id, :Code, :EqiName, :PartNo, :Maker, :Dept, :Place, "
                    u":Functionary, 1)"_s,
                    { Param(u"Id"_s, e.id), Param(u"Code"_s, QString::fromUtf16(e.code)),
                      Param(u"EqiName"_s, QString::fromUtf16(e.name)), Param(u"PartNo"_s, QString::fromUtf16(e.partNo)),
                      Param(u"Maker"_s, QString::fromUtf16(e.maker)), Param(u"Dept"_s, e.dept),
                      Param(u"Place"_s, u"厂房%1"_s.arg(e.id)), Param(u"Functionary"_s, u"操作员%1"_s.arg(e.id)) });
}

QString MaintenanceTest::Dump(const QString &table, const QString &key)
{
    TRecordSet set;
    // Ordering by the key column keeps the dumped text the same on every engine.
    set.OpenSql(u"select * from %1 order by %2"_s.arg(table, key));
    const TDataSet *ds = set.DataSet();
    QStringList rows;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds->FieldCount(); ++c) {
            const QVariant v = ds->CellValue(r, c);
            // Null cells print as <null> so they stay distinct from empty text; a row with cells 1
            // and null reads 1|<null>, and rows are separated by newlines.
            cells << (v.isNull() ? u"<null>"_s : v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}
