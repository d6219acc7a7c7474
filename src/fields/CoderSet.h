#pragma once

#include "data/RecordSet.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The coding rules of equipment codes (table codes). A code is made of
// segments ("段名", Kind); each segment offers items ("项目", Label), and an
// item contributes its code ("代码", Code) followed, when it has digits
// ("位数", Digit > 0), by its running number ("编数", MaxId) plus one,
// zero-padded to Digit.
//
// The set is a cache the settings edit locally: every stored row starts with
// its keep marker DeleId equal to its Id, a row appended gets the marker 1
// and Id 0, a row marked deleted gets no marker and leaves the view (the
// filter keeps DeleId > 0). SaveAll writes everything at once.
//
// Running numbers are shared by every workstation: NextNumber takes its
// number from the stored counter with a compare-and-set, never from the
// cache, and SaveAll leaves the stored counters alone unless the user changed
// one.
class TCoderSet : public TQuerySet
{
public:
    explicit TCoderSet(TDatabase *db = nullptr);

    TField *IdFld() const { return m_id; }
    TField *KindFld() const { return m_kind; }
    TField *LabelFld() const { return m_label; }
    TField *CodeFld() const { return m_code; }
    TField *MaxIdFld() const { return m_maxId; }
    TField *DigitFld() const { return m_digit; }

    // Every rule, by segment and then item.
    int Open();
    // Takes pending edits into the current row and marks it deleted; it leaves
    // the view and is deleted from the table by SaveAll.
    void MarkDeleted();

    // The next running number of the current row: empty when the item has no
    // digits. The number is taken from the stored counter at once (it counts
    // as used whether or not the code is kept): read, one more, and written
    // only while the counter still holds what was read, else read again, so
    // two workstations never hand out the same number. A number is passed
    // over (and counted as used) while some equipment code begins with
    // prefix, the item's code and that number; prefix is the code the
    // segments before this one have made. A number wider than Digit fails
    // with "编号越位" and the number, and nothing is taken. A row not stored
    // yet counts in the cache only.
    QString NextNumber(const QString &prefix = QString());

    // Writes the local changes in one transaction: rows marked deleted are
    // deleted, appended rows inserted with new ids, the rules the user
    // changed updated (the others are not written). A text longer than its
    // column is refused (EZqError) before anything is written.
    // A rule is changed or deleted only while it is as the set read it;
    // numbers taken from it meanwhile (its counter moved, nothing else) do not
    // count as a change. A counter the user left as it was read is not
    // written back (numbers taken meanwhile on other workstations stay
    // taken); one the user changed is written only while the stored one
    // still holds the value read. Otherwise EStaleRow says who changed the
    // rule or that it is gone, nothing of the save is written and the set
    // stays as the user left it. Afterwards the set is read again and the
    // filter is on. True when saved.
    bool SaveAll();

    // Segment names in their order, and the items of one segment in theirs.
    QStringList Segments() const;
    QStringList Items(const QString &kind) const;
    // The code for one chosen item per segment (segment name to item label):
    // segment by segment in their order, each chosen rule's code followed by
    // its next number. A segment without a choice, or whose choice matches no
    // rule, adds nothing.
    QString MakeCode(const QMap<QString, QString> &chosen);

    // For tests: called right after NextNumber has read a stored counter and
    // before it writes the new one, so that another workstation can take a
    // number at exactly that moment. Empty: none.
    using ReadHook = std::function<void(TDatabase &db)>;
    static void SetReadHook(ReadHook hook);

private:
    // A rule as the set read it.
    struct TReadRule
    {
        QString Kind;
        QString Label;
        QString Code;
        QString Digit;
        qint64 Counter = 0;
        int RowVer = 0;
    };
    void rememberCounters();
    // The version a change or delete of the rule read as read goes over:
    // the one read, or the one stored now when only its counter moved (and
    // the user's change leaves the counter alone). EStaleRow otherwise.
    int versionToWrite(TDatabase *db, int id, const TReadRule &read, bool counterChanged) const;
    void showMarkedOnly();
    // Whether some equipment code begins with code.
    bool codeUsed(TDatabase *db, const QString &code) const;

    TField *m_deleId = nullptr;
    TField *m_id = nullptr;
    TField *m_kind = nullptr;
    TField *m_label = nullptr;
    TField *m_code = nullptr;
    TField *m_maxId = nullptr;
    TField *m_digit = nullptr;
    TField *m_rowVer = nullptr;
    // The stored rules as read, by rule id (a counter moves on with every
    // number this set takes).
    QHash<int, TReadRule> m_read;
};
