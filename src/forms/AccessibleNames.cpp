#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

QString cleaned(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text.trimmed();
}

const QLabel *labelIn(QLayoutItem *item)
{
    return item && item->widget() ? qobject_cast<const QLabel *>(item->widget()) : nullptr;
}

// The layout that holds the widget directly, searched from the parent's.
QLayout *holder(QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return layout;
        if (QLayout *inner = holder(item->layout(), widget))
            return inner;
    }
    return nullptr;
}

// The layout that holds the nested layout inner directly, searched from layout.
QLayout *parentOf(QLayout *layout, const QLayout *inner)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayout *item = layout->itemAt(i)->layout();
        if (!item)
            continue;
        if (item == inner)
            return layout;
        if (QLayout *found = parentOf(item, inner))
            return found;
    }
    return nullptr;
}

// The label that stands for the item at index of layout: its label in a
// form, the label to its left (else above it) in a grid, the label before
// it in a box.
QString besideItem(QLayout *layout, int index)
{
    QLayoutItem *item = layout->itemAt(index);
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        QWidget *label = item->widget() ? form->labelForField(item->widget()) : form->labelForField(item->layout());
        if (auto *l = qobject_cast<const QLabel *>(label))
            return l->text();
        return QString();
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0; --c)
            if (const QLabel *l = labelIn(grid->itemAtPosition(row, c)))
                return l->text();
        if (row > 0)
            if (const QLabel *l = labelIn(grid->itemAtPosition(row - 1, column)))
                return l->text();
        return QString();
    }
    if (qobject_cast<QBoxLayout *>(layout) && index > 0)
        if (const QLabel *l = labelIn(layout->itemAt(index - 1)))
            return l->text();
    return QString();
}

QString fromLayout(const QWidget *input)
{
    const QWidget *parent = input->parentWidget();
    QLayout *top = parent ? parent->layout() : nullptr;
    QLayout *layout = holder(top, input);
    if (!layout)
        return QString();
    if (const QString text = besideItem(layout, layout->indexOf(const_cast<QWidget *>(input))); !text.isEmpty())
        return text;
    // a row of its own inside a form, grid or box: the label of the row
    for (QLayout *inner = layout; QLayout *outer = parentOf(top, inner); inner = outer) {
        for (int i = 0; i < outer->count(); ++i)
            if (outer->itemAt(i)->layout() == inner) {
                if (const QString text = besideItem(outer, i); !text.isEmpty())
                    return text;
                break;
            }
    }
    return QString();
}

void name(QWidget *w)
{
    if (!w->accessibleName().isEmpty() || !IsNamedInput(w))
        return;
    if (const QString text = LabelTextFor(w); !text.isEmpty())
        w->setAccessibleName(text);
}

// Names an input when it is first shown, and every input of a window when the
// window is shown (by then every input stands in its layout).
class TNamer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Polish)
            name(w);
        else if (event->type() == QEvent::Show && w->isWindow())
            for (QWidget *child : w->findChildren<QWidget *>())
                name(child);
        return false;
    }
};

} // namespace

bool IsNamedInput(const QWidget *w)
{
    // the text box inside an editable drop-down is named with the drop-down
    if (qobject_cast<const QLineEdit *>(w) && qobject_cast<const QComboBox *>(w->parentWidget()))
        return false;
    if (qobject_cast<const QAbstractSpinBox *>(w->parentWidget()))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QListView *>(w);
}

QString LabelTextFor(const QWidget *input)
{
    // the input itself, else the control it is part of (a date box with its tick)
    for (const QWidget *w = input; w && !w->isWindow(); w = w == input ? w->parentWidget() : nullptr) {
        for (const QLabel *label : w->window()->findChildren<QLabel *>())
            if (label->buddy() == w)
                return cleaned(label->text());
        if (const QString text = cleaned(fromLayout(w)); !text.isEmpty())
            return text;
        // alone in a titled group: the group's title
        if (auto *group = qobject_cast<const QGroupBox *>(w->parentWidget())) {
            int inputs = 0;
            for (const QWidget *c : group->findChildren<QWidget *>())
                inputs += IsNamedInput(c);
            if (inputs == 1)
                return cleaned(group->title());
        }
        // a page of its own: the tab's text
        if (auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget()))
            if (auto *tabs = qobject_cast<const QTabWidget *>(stack->parentWidget()))
                if (const int at = tabs->indexOf(const_cast<QWidget *>(w)); at >= 0)
                    return cleaned(tabs->tabText(at));
    }
    return QString();
}

void InstallAccessibleNames()
{
    static TNamer *namer = nullptr;
    if (namer || !qApp)
        return;
    namer = new TNamer(qApp);
    qApp->installEventFilter(namer);
}
