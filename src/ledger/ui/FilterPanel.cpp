/*
 * Builds the parts of the filter panels: a view menu, an empty date box, a pick-list combo box and
 * a box paired with a button. TFilterLayout lays out labelled boxes in a grid with the find and
 * reset buttons beside it. TFilterPanelKeys watches the panel's widgets and turns Enter and Escape
 * into those two commands.
 */
#include "FilterPanel.h"

#include "forms/Command.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "proj/PickListSet.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QMenuBar *NewListViewMenu(QWidget *parent, QAction *&toolBarAction, QAction *&panelAction)
{
    auto *bar = new QMenuBar(parent);
    QMenu *view = bar->addMenu(u"视图(&V)"_s);
    toolBarAction = view->addAction(u"工具栏"_s);
    toolBarAction->setObjectName(u"ToolBarAction1"_s);
    panelAction = view->addAction(u"查询面板"_s);
    panelAction->setObjectName(u"FindPanelAction1"_s);
    for (QAction *a : { toolBarAction, panelAction }) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return bar;
}

TzqDateTimePicker *NewFilterDateBox(QWidget *parent, const QString &name)
{
    auto *p = new TzqDateTimePicker(parent);
    p->setObjectName(name);
    p->SetShowCheckBox(true);
    p->SetAsDate(QVariant());
    return p;
}

TzqComboBox *NewPickListBox(QWidget *parent, const QString &name, int slot)
{
    auto *c = new TzqComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(PickListOf(slot));
    // Clearing the index and the text after addItems keeps any pick-list entry from being
    // preselected.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

QWidget *WithButton(QWidget *parent, QWidget *box, QPushButton *button)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // Both widgets are reparented into the new container, replacing whatever parent the caller
    // gave them.
    box->setParent(w);
    button->setParent(w);
    l->addWidget(box, 1);
    l->addWidget(button);
    return w;
}

TFilterLayout::TFilterLayout(QWidget *panel, const QString &findText, QPushButton *&find, QPushButton *&reset)
    : m_panel(panel)
{
    auto *outer = new QHBoxLayout(panel);
    outer->setContentsMargins(8, 2, 8, 2);
    Grid = new QGridLayout();
    Grid->setHorizontalSpacing(6);
    outer->addLayout(Grid);
    auto *buttons = new QVBoxLayout();
    find = new QPushButton(findText, panel);
    find->setObjectName(u"btnFind1"_s);
    reset = new QPushButton(u"重置"_s, panel);
    reset->setObjectName(u"btnReset1"_s);
    buttons->addWidget(find);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    // The trailing stretch keeps the grid and the buttons packed to the left as the panel widens.
    outer->addStretch(1);
}

void TFilterLayout::Add(const QString &label, QWidget *box, int row, int column, int span)
{
    auto *l = new QLabel(label, m_panel);
    l->setBuddy(box);
    // The label takes the given column and the box starts one to its right, spanning span columns;
    // Add("…", box, 0, 2, 3) puts the label in column 2 and the box in columns 3 to 5.
    Grid->addWidget(l, row, column, Qt::AlignRight | Qt::AlignVCenter);
    Grid->addWidget(box, row, column + 1, 1, span);
}

TFilterPanelKeys::TFilterPanelKeys(QWidget *panel, std::function<void()> find, std::function<void()> reset)
    : QObject(panel)
    , m_panel(panel)
    , m_find(std::move(find))
    , m_reset(std::move(reset))
{
    // Every descendant present now is watched, not just direct children; widgets added later are
    // not.
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if (auto *e = qobject_cast<TzqEdit *>(w))
            e->SetTabOnEnter(false);
        w->installEventFilter(this);
    }
}

bool TFilterPanelKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // A key only acts while the watched widget still lies inside the panel.
        const bool inPanel = w && m_panel->isAncestorOf(w);
        // Enter with any modifier, such as Ctrl+Enter, falls through to the widget, while Escape
        // acts whatever the modifiers.
        if (inPanel && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            // Returning true consumes the key so the widget never sees it.
            RunCommand(m_panel->window(), m_find);
            return true;
        }
        if (inPanel && key->key() == Qt::Key_Escape) {
            RunCommand(m_panel->window(), m_reset);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
