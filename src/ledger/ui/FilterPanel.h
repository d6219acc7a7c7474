#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QGridLayout;
class QEvent;
class QMenuBar;
class QPushButton;
class QWidget;
class TzqComboBox;
class TzqDateTimePicker;

// What the filter panels of the maintenance lists are built from.

// The "视图(&V)" menu of a list with its two check items, both checked: one
// shows or hides the toolbar ("工具栏"), the other the filter panel ("查询面板").
QMenuBar *NewListViewMenu(QWidget *parent, QAction *&toolBarAction, QAction *&panelAction);
// An empty date box with its check box.
TzqDateTimePicker *NewFilterDateBox(QWidget *parent, const QString &name);
// An editable box offering the pick list of the slot, empty.
TzqComboBox *NewPickListBox(QWidget *parent, const QString &name, int slot);
// A box followed by its "..." button, in a widget of their own.
QWidget *WithButton(QWidget *parent, QWidget *box, QPushButton *button);

// The layout of a filter panel: labelled boxes in a grid on the left, the
// find and reset buttons (btnFind1, btnReset1) stacked beside it.
class TFilterLayout
{
public:
    TFilterLayout(QWidget *panel, const QString &findText, QPushButton *&find, QPushButton *&reset);
    // A label and its box at a place of the grid.
    void Add(const QString &label, QWidget *box, int row, int column, int span = 1);

    QGridLayout *Grid;

private:
    QWidget *m_panel;
};

// While the focus is in the panel, Enter finds and Escape resets, each run as
// a command of the panel's window. Watches the boxes present when it is made;
// Enter in an edit box no longer moves on to the next box.
class TFilterPanelKeys : public QObject
{
    Q_OBJECT

public:
    TFilterPanelKeys(QWidget *panel, std::function<void()> find, std::function<void()> reset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_panel;
    std::function<void()> m_find;
    std::function<void()> m_reset;
};
