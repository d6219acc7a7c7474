/*
 * Keeps the user-renamable captions of option slots. A fixed table pairs each slot with its
 * default. A process-wide hash holds the texts loaded from TOptions. OptionLabel prefers a loaded
 * text and falls back to the default. The place helpers turn a 1-based column number into a slot.
 */
#include "OptionLabels.h"

#include "Options.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QList<TLabelSlot> makeSlots()
{
    QList<TLabelSlot> all;
    // Appends slots first to first+to-from, named with i. run(57, "字符型", 7, 8) gives 57 "字符型7" and
    // 58 "字符型8".
    const auto run = [&all](int first, const QString &name, int from, int to) {
        for (int i = from; i <= to; ++i)
            all.append({ first + i - from, name + QString::number(i) });
    };
    run(LabelSlot::LedgerStr1, u"字符型"_s, 1, 6);
    run(LabelSlot::LedgerFloat1, u"数字型"_s, 1, 9);
    run(LabelSlot::LedgerDate1, u"日期型"_s, 1, 3);
    run(LabelSlot::AccessoryStr1, u"字符型"_s, 1, 3);
    run(LabelSlot::AccessoryFloat1, u"数字型"_s, 1, 3);
    all.append({ 55, u"品牌"_s });
    all.append({ 56, u"单位"_s });
    run(57, u"字符型"_s, 7, 8);
    run(59, u"数字型"_s, 1, 5);
    all.append({ LabelSlot::LedgerStr7, u"字符型7"_s });
    all.append({ 66, u"点检项目"_s });
    all.append({ 67, u"点检标准"_s });
    all.append({ 68, u"检查工具"_s });
    return all;
}

QHash<int, QString> &loaded()
{
    static QHash<int, QString> texts;
    return texts;
}

} // namespace

const QList<TLabelSlot> &LabelSlots()
{
    static const QList<TLabelSlot> all = makeSlots();
    return all;
}

QString DefaultLabel(int slot)
{
    for (const TLabelSlot &s : LabelSlots())
        if (s.Slot == slot)
            return s.Default;
    return QString();
}

QString OptionLabel(int slot)
{
    const auto text = loaded().constFind(slot);
    return text != loaded().constEnd() ? text.value() : DefaultLabel(slot);
}

void LoadOptionLabels(TOptions &options)
{
    QHash<int, QString> texts;
    for (const TLabelSlot &s : LabelSlots())
        if (s.Slot < options.RecordCount())
            texts.insert(s.Slot, options.GetText(s.Slot));
    // The whole hash is replaced, so texts from an earlier load that the store no longer holds
    // disappear.
    loaded() = texts;
}

void ResetOptionLabels()
{
    loaded().clear();
}

QString LedgerStrLabel(int n)
{
    // Column 7 sits apart from the others: n = 3 gives slot 27, while n = 7 gives slot 65.
    return OptionLabel(n == 7 ? LabelSlot::LedgerStr7 : LabelSlot::LedgerStr1 + n - 1);
}

QString LedgerFloatLabel(int n)
{
    return OptionLabel(LabelSlot::LedgerFloat1 + n - 1);
}

QString AccessoryStrLabel(int n)
{
    return OptionLabel(LabelSlot::AccessoryStr1 + n - 1);
}

QString AccessoryFloatLabel(int n)
{
    return OptionLabel(LabelSlot::AccessoryFloat1 + n - 1);
}
