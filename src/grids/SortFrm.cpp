/*
 * Implements the sort dialog, which edits a sort text as an ordered list of fields, each with a
 * direction. Three parallel lists hold the state: names, labels and directions. They are always
 * moved together, and fillGrid rebuilds the two-column table from them after each change.
 * LoadFields fixes the sortable fields and must come before SetSortString, which starts again from
 * that list and applies a text to it. SortString reads the result back in row order, listing only
 * fields with a direction.
 */
#include "SortFrm.h"

#include "data/DataSet.h"
#include "forms/Command.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Only exact upper-case ASC and DESC get a caption; any other value, including the empty one,
// shows a blank cell.
QString directionText(const QString &dir)
{
    if (dir == u"ASC")
        return u"升序"_s;
    if (dir == u"DESC")
        return u"降序"_s;
    return QString();
}

// Direction words are recognised in any case while parsing, e.g. "desc"; SetSortString then stores
// them upper-cased.
bool isDirection(const QString &word)
{
    return word.compare(u"ASC", Qt::CaseInsensitive) == 0 || word.compare(u"DESC", Qt::CaseInsensitive) == 0;
}

} // namespace

TSortFrm::TSortFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"SortFrm"_s);
    setWindowTitle(u"排序"_s);
    resize(360, 420);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->setToolTip(u"双击可改变当前值"_s);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setColumnWidth(0, 180);
    // The table never edits in place; a double click cycles the direction through
    // StringGrid1DblClick and the buttons reorder the rows.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    top->addWidget(StringGrid1);

    auto *moves = new QVBoxLayout();
    upBtn1 = new QPushButton(u"上移(&U)"_s, this);
    upBtn1->setObjectName(u"upBtn1"_s);
    upBtn1->setAutoDefault(false);
    downBtn1 = new QPushButton(u"下移(&D)"_s, this);
    downBtn1->setObjectName(u"downBtn1"_s);
    downBtn1->setAutoDefault(false);
    moves->addStretch();
    moves->addWidget(upBtn1);
    moves->addWidget(downBtn1);
    moves->addStretch();
    top->addLayout(moves);
    layout->addLayout(top);

    Label1 = new QLabel(u"提示:双击空白处切换排序方式(升/降/无),单击上下移动键调整优先顺序"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    Label1->setEnabled(false); // a greyed note
    layout->addWidget(Label1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Button3 = new QPushButton(u"确定(&Y)"_s, this);
    Button3->setObjectName(u"Button3"_s);
    Button3->setDefault(true);
    Button4 = new QPushButton(u"取消(&Q)"_s, this);
    Button4->setObjectName(u"Button4"_s);
    Button4->setAutoDefault(false);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    layout->addLayout(buttons);

    ConnectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        StringGrid1->setCurrentCell(row, column);
        StringGrid1DblClick();
    });
    // The move buttons follow the current row, including rows made current by the program.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    ConnectCommand(upBtn1, &QPushButton::clicked, this, &TSortFrm::upBtn1Click);
    ConnectCommand(downBtn1, &QPushButton::clicked, this, &TSortFrm::downBtn1Click);
    ConnectCommand(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    // The table has no rows yet, so both move buttons start disabled.
    updateButtons();
}

void TSortFrm::LoadFields(TDataSet *dataSet, bool allFields)
{
    // Fields are read anew on each call, so the loaded lists reflect the data set as it is now.
    m_loadedNames.clear();
    m_loadedLabels.clear();
    if (dataSet) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TField *f = dataSet->Field(i);
            // a concealed value would show through the order of the rows
            if (f->Calculated() || f->Concealed() || f->DataType() == TFieldType::Blob
                || f->DataType() == TFieldType::Memo)
                continue;
            // Hidden fields are offered only when allFields is set.
            if (!f->Visible() && !allFields)
                continue;
            m_loadedNames << f->FieldName();
            m_loadedLabels << f->DisplayLabel();
        }
    }
    // The loaded lists stay unchanged as the base SetSortString starts from; the working copies
    // start with no direction, so SortString gives an empty text.
    m_names = m_loadedNames;
    m_labels = m_loadedLabels;
    m_dirs = QStringList(m_names.size(), QString());
    fillGrid();
    // The direction cell of the first row becomes current, or none when no field qualifies.
    StringGrid1->setCurrentCell(m_names.isEmpty() ? -1 : 0, 1);
    updateButtons();
}

QString TSortFrm::SortString() const
{
    QStringList parts;
    // Only rows with a direction count, in table order; e.g. rows Code ASC, Name with none and
    // BuyDate DESC give "Code ASC,BuyDate DESC".
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (!m_dirs[i].isEmpty())
            parts << m_names[i] + u' ' + m_dirs[i];
    return parts.join(u',');
}

// Two forms of sort text arrive here: the dialog's own pairs ("Code
// ASC,BuyDate DESC") and what sorting by the grid's column titles leaves
// behind, where an ascending field stands alone and the separator may be
// ", " ("Code, BuyDate DESC"). The text is therefore read as a sequence of
// words separated by commas and blanks: a field name, optionally followed by
// ASC or DESC (a name alone means ascending). Names that are not listed are
// skipped together with their direction; a field named twice keeps its first
// place. The named fields move to the top in the order of the text.
void TSortFrm::SetSortString(const QString &text)
{
    // Each call starts from the loaded field order with no directions, so an earlier text leaves
    // nothing behind.
    m_names = m_loadedNames;
    m_labels = m_loadedLabels;
    m_dirs = QStringList(m_names.size(), QString());

    static const QRegularExpression separators(u"[,\\s]+"_s);
    // Splitting on runs of commas and blanks reads "Code ASC,BuyDate DESC" and "Code, BuyDate
    // DESC" alike; quotes are removed from each word afterwards.
    QStringList words = text.split(separators, Qt::SkipEmptyParts);
    for (QString &w : words)
        w.remove(u'"');
    int placed = 0;
    for (qsizetype i = 0; i < words.size();) {
        const QString name = words[i++];
        // A word made only of quotes becomes empty after the removal and is skipped here.
        if (name.isEmpty())
            continue;
        QString dir = u"ASC"_s;
        // A direction word right after a name belongs to it; a direction word with no name before
        // it is read as a name and is skipped unless a field has that name.
        if (i < words.size() && isDirection(words[i]))
            dir = words[i++].toUpper();
        int row = -1;
        // The search starts at placed, so a field already moved up is not found again; a repeated
        // name is skipped and keeps its first place and direction.
        for (int r = placed; r < int(m_names.size()); ++r)
            if (m_names[r].compare(name, Qt::CaseInsensitive) == 0) {
                row = r;
                break;
            }
        if (row < 0)
            continue;
        m_dirs[row] = dir;
        // Moving the match to the slot after those already placed keeps the named fields in text
        // order; e.g. fields A,B,C with "C DESC,A" become C descending, A ascending, then B.
        m_names.move(row, placed);
        m_labels.move(row, placed);
        m_dirs.move(row, placed);
        ++placed;
    }
    // The current row number is kept across the refill and clamped to the new count; e.g. row 5
    // with three fields becomes row 2.
    const int current = StringGrid1->currentRow();
    fillGrid();
    if (!m_names.isEmpty())
        StringGrid1->setCurrentCell(current < 0 ? 0 : std::min(current, int(m_names.size()) - 1), 1);
    updateButtons();
}

void TSortFrm::StringGrid1DblClick()
{
    // Each double click cycles blank to ascending to descending and back to blank; only the
    // direction cell is rewritten, not the whole table.
    const int row = StringGrid1->currentRow();
    if (row < 0 || row >= int(m_dirs.size()))
        return;
    QString &dir = m_dirs[row];
    if (dir.isEmpty())
        dir = u"ASC"_s;
    else if (dir == u"ASC")
        dir = u"DESC"_s;
    else
        dir.clear();
    StringGrid1->item(row, 1)->setText(directionText(dir));
}

void TSortFrm::upBtn1Click()
{
    const int row = StringGrid1->currentRow();
    // Moving up needs a row above, so the first row stays in place.
    if (row > 0)
        moveRow(row, row - 1);
}

void TSortFrm::downBtn1Click()
{
    const int row = StringGrid1->currentRow();
    if (row >= 0 && row < int(m_names.size()) - 1)
        moveRow(row, row + 1);
}

// All three lists move together so names, labels and directions stay aligned; the moved row stays
// current so repeated clicks keep moving it.
void TSortFrm::moveRow(int from, int to)
{
    m_names.move(from, to);
    m_labels.move(from, to);
    m_dirs.move(from, to);
    fillGrid();
    StringGrid1->setCurrentCell(to, 1);
    updateButtons();
}

void TSortFrm::fillGrid()
{
    // The label column gets the button colour so it reads as fixed; setItem replaces each earlier
    // item, which the table deletes.
    const QBrush grey = palette().brush(QPalette::Button);
    StringGrid1->setRowCount(int(m_names.size()));
    for (int row = 0; row < int(m_names.size()); ++row) {
        auto *label = new QTableWidgetItem(m_labels[row]);
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        label->setBackground(grey);
        StringGrid1->setItem(row, 0, label);
        auto *dir = new QTableWidgetItem(directionText(m_dirs[row]));
        dir->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        dir->setTextAlignment(Qt::AlignCenter);
        StringGrid1->setItem(row, 1, dir);
    }
}

void TSortFrm::updateButtons()
{
    const int row = StringGrid1->currentRow();
    const int count = StringGrid1->rowCount();
    // Up needs a row above the current one and down a row below; with no current row both are off.
    upBtn1->setEnabled(row > 0 && row < count);
    downBtn1->setEnabled(row >= 0 && row < count - 1);
}
