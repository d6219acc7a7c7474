/*
 * Picks a record number from a prefix and the time to the second. One query reads the codes that
 * already start with that text, escaped for LIKE. The bare text is used when it is free; otherwise
 * the lowest free "-n" suffix is used.
 */
#include "StampCode.h"

#include "data/CustomWhere.h"
#include "data/RecordSet.h"

#include <QSet>

using namespace Qt::StringLiterals;

QString NewStampCode(TDatabase *db, const QString &table, const QString &prefix, const QDateTime &at, int width)
{
    for (QDateTime time = at;; time = time.addSecs(1)) {
        const QString base = prefix + time.toString(u"yyyyMMddhhmmss"_s);
        TRecordSet set(db);
        set.OpenSql(u"select Code from %1 where Code like :Code"_s.arg(table) + LikeEscape,
                    { Param(u"Code"_s, QString(EscapeLike(base) + u'%')) });
        QSet<QString> taken;
        const TDataSet *ds = set.DataSet();
        for (int r = 0; r < ds->RecordCount(); ++r)
            taken << ds->CellValue(r, 0).toString();
        if (!taken.contains(base))
            return base;
        for (int n = 2;; ++n) {
            const QString code = base + u'-' + QString::number(n);
            // With prefix "R" and width 20 the base is 15 characters, so "-9999" still fits and
            // "-10000" moves on to the next second.
            if (code.size() > width)
                break;
            if (!taken.contains(code))
                return code;
        }
    }
}
