#pragma once

#include "data/ControlsGuard.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/RecordSet.h"
#include "data/ZqLib.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

// Saving a list editor's rows (statuses, kinds): an open cell editor hands
// its text to the row, rows without a name are refused with the first shown,
// the whole list is written in one go, and the cached rows take the ids (and
// cut texts) the save gave them. A failure shows its message and keeps the
// editor's rows as they were typed.
template<class Rows, class NameOf, class Save, class WriteBack>
bool SaveListRows(TQuerySet &set, Rows rows, NameOf nameOf, Save save, WriteBack writeBack)
{
    using namespace Qt::StringLiterals;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (nameOf(rows.at(i)).trimmed().isEmpty()) {
            ShowInfo(u"名称不能为空,请输入名称."_s);
            set.DataSet()->SetRecNo(int(i) + 1);
            return false;
        }
    }
    QString error;
    bool saved = false;
    try {
        saved = save(rows);
    } catch (const EZqError &e) {
        error = e.Message();
    }
    if (!saved) {
        QString text = u"\r\n数据保存失败"_s;
        if (!error.isEmpty())
            text += u"\r\n\r\n"_s + error;
        GPrompter().Message(Prompter::Icon::Error, text);
        return false;
    }
    TDataSet *ds = set.DataSet();
    const int current = ds->RecNo();
    TControlsGuard quiet(*ds);
    for (int i = 0; i < rows.size() && i < ds->RecordCount(); ++i) {
        ds->SetRecNo(i + 1);
        writeBack(rows[i]);
    }
    if (current > 0)
        ds->SetRecNo(current);
    return true;
}

// The row of buttons above a list editor's grid: 添加, 删除 and 设置.
inline QHBoxLayout *AddListButtons(QWidget *area, QPushButton *&add, QPushButton *&remove, QPushButton *&setup)
{
    using namespace Qt::StringLiterals;
    auto *buttons = new QHBoxLayout();
    const auto button = [area, buttons](QPushButton *&b, const QString &name, const QString &text) {
        b = new QPushButton(text, area);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(add, u"btnAdd1"_s, u"添加"_s);
    button(remove, u"btnDelete1"_s, u"删除"_s);
    button(setup, u"btnSetup1"_s, u"设置"_s);
    buttons->addStretch(1);
    return buttons;
}
