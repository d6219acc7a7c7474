/*
 * Lists the report templates of one group and runs the print, design and upkeep commands on the
 * chosen one. reload reads the group's rows into ListBox1, storing each row's key under
 * Qt::UserRole and its version under VersionRole. SelectedId and SelectedVersion read those back
 * for the commands. Rename and delete go through TRep's static calls guarded by SaveOrReload,
 * while preview and design need a TRep set by SetReper. After a command changes rows, reload runs
 * again and reselects the affected key. showEvent places the window near the mouse pointer through
 * PlaceNear.
 */
#include "ReporterFrm.h"

#include "ProjRep.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "proj/ReportStore.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Shown by chosen whenever no entry is selected.
const QString ChooseFirst = u"请先从左框列表中选中您要操作的项目."_s;
// Where an entry keeps its row's version.
constexpr int VersionRole = Qt::UserRole + 1;
} // namespace

TReporterFrm::TReporterFrm(QWidget *parent)
    : TaFrm(parent)
{
    setObjectName(u"ReporterFrm"_s);
    setWindowTitle(u"打印"_s);
    resize(420, 320);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto action = [this](const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        return NewToolAction(ToolBar1, name, text, icon);
    };
    NewAction1 = action(u"NewAction1"_s, u"新建"_s, QStyle::SP_FileIcon);
    DeleteAction1 = action(u"DeleteAction1"_s, u"删除"_s, QStyle::SP_TrashIcon);
    RenameAction1 = action(u"RenameAction1"_s, u"重命名"_s, QStyle::SP_FileDialogDetailedView);
    DesignAction1 = action(u"DesignAction1"_s, u"设计"_s, QStyle::SP_FileDialogContentsView);

    Label1 = new QLabel(u"请选择一种打印样式"_s, this);
    Label1->setObjectName(u"Label1"_s);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(u"ListBox1"_s);
    Button4 = new QPushButton(u"预览"_s, this);
    Button4->setObjectName(u"Button4"_s);
    auto *close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"btnClose1"_s);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button4);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(ListBox1, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(ToolBar1);
    layout->addWidget(Label1);
    layout->addLayout(body, 1);

    ConnectCommand(Button4, &QPushButton::clicked, this, &TReporterFrm::PreviewClick);
    // A double click takes the same path as 预览, including its selection check.
    ConnectCommand(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { PreviewClick(); });
    ConnectCommand(NewAction1, &QAction::triggered, this, &TReporterFrm::NewClick);
    ConnectCommand(DeleteAction1, &QAction::triggered, this, &TReporterFrm::DeleteClick);
    ConnectCommand(RenameAction1, &QAction::triggered, this, &TReporterFrm::RenameClick);
    ConnectCommand(DesignAction1, &QAction::triggered, this, &TReporterFrm::DesignClick);
    // Closing is a plain reject, not routed through ConnectCommand like the commands.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The four design actions start disabled until the caller grants the right.
    SetCanDesign(false);
}

void TReporterFrm::SetGroupId(int groupId)
{
    m_groupId = groupId;
    reload();
}

void TReporterFrm::SetCanDesign(bool on)
{
    m_canDesign = on;
    for (QAction *a : { NewAction1, DeleteAction1, RenameAction1, DesignAction1 })
        a->setEnabled(on);
}

int TReporterFrm::SelectedId() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    // An entry can be current without being selected, so both are required before the key counts.
    // The key is stored through IntRef in reload and read back through IntOf.
    return item && item->isSelected() ? IntOf(item->data(Qt::UserRole)) : 0;
}

int TReporterFrm::SelectedVersion() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? item->data(VersionRole).toInt() : 0;
}

void TReporterFrm::SelectId(int id)
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        // Entries are searched in order; if no key matches, the current row stays as it was.
        if (IntOf(ListBox1->item(i)->data(Qt::UserRole)) == id) {
            ListBox1->setCurrentRow(i);
            return;
        }
    }
}

void TReporterFrm::reload(int selectId)
{
    // The set is opened again on each call, so titles and versions are as the database holds them
    // now.
    ListBox1->clear();
    TRepSet set;
    set.Open(m_groupId);
    TDataSet *ds = set.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r) {
        const qint64 row = ds->PhysicalRow(r);
        // Row r is mapped through PhysicalRow before its text and values are read.
        auto *item = new QListWidgetItem(ds->RowText(row, set.TitleField->Index()), ListBox1);
        item->setData(Qt::UserRole, IntRef(ds->RowValue(row, set.IdField->Index()).toInt()));
        item->setData(VersionRole, ds->RowValue(row, set.RowVerField->Index()).toInt());
    }
    // The requested key is selected if it is present; otherwise the first entry is selected, and
    // an empty list leaves nothing current.
    if (selectId > 0)
        SelectId(selectId);
    if (!ListBox1->currentItem() && ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

int TReporterFrm::chosen()
{
    const int id = SelectedId();
    if (id <= 0)
        ShowInfo(ChooseFirst);
    return id;
}

void TReporterFrm::PreviewClick()
{
    const int id = chosen();
    // Without a TRep assigned the command does nothing, and no message is shown.
    if (id <= 0 || !m_rep)
        return;
    m_rep->Preview(id, this);
    // The dialog closes only after the preview call returns.
    accept();
}

void TReporterFrm::NewClick()
{
    const std::optional<QString> title = GPrompter().Input(u"添加报表"_s, u"请输入报表名称:\t\t"_s);
    if (!title)
        return;
    // The title is trimmed. If the answer is not positive, reload skips SelectId and selects the
    // first entry.
    const int id = TRep::AddReport(title->trimmed(), m_groupId);
    reload(id);
}

void TReporterFrm::RenameClick()
{
    const int id = chosen();
    if (id <= 0)
        return;
    const std::optional<QString> title
        = GPrompter().Input(u"修改报表标题"_s, u"请输入新的报表名称:\t\t"_s, ListBox1->currentItem()->text());
    if (!title)
        return;
    // The version comes from the list, so the rename applies only while the row still has it. A
    // positive answer from RenameReport counts as saved.
    const int version = SelectedVersion();
    const auto again = [this, id] { reload(id); };
    // After a rename the list is read again, so the entry shows the new title and version.
    if (SaveOrReload([&] { return TRep::RenameReport(id, version, title->trimmed()) > 0; }, again))
        again();
}

void TReporterFrm::DeleteClick()
{
    const int id = chosen();
    if (id <= 0)
        return;
    if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"确定要删除"_s + ListBox1->currentItem()->text() + u"吗?"_s))
        return;
    const int version = SelectedVersion();
    // one changed elsewhere is kept; one deleted elsewhere meanwhile is gone
    // as asked
    if (SaveOrReload(
            [&] {
                TRep::DeleteReport(id, version);
                return true;
            },
            [this, id] { reload(id); }))
        reload();
}

void TReporterFrm::DesignClick()
{
    const int id = chosen();
    if (id <= 0 || !m_rep)
        return;
    // reload runs whether or not Design saved, and it selects the key that Tag reports when that
    // key is positive.
    if (m_rep->Design(id, this))
        m_designed = true;
    // a template deleted meanwhile was saved as a new row
    reload(m_rep->Tag() > 0 ? m_rep->Tag() : id);
}

// Example: on screen (0,0,1920×1080) with a 420×320 window and the pointer at (100,100), the
// window fits, so top=100−80=20 and left=100−210=−110, which is clamped to 10, giving (10,20).
// With the pointer at (1800,500), 2220>1920, so the window is centred at (750,380).
QPoint TReporterFrm::PlaceNear(const QRect &screen, const QSize &window, const QPoint &cursor)
{
    const int w = window.width();
    const int h = window.height();
    int left, top;
    // QRect's right() and bottom() are inclusive, so adding 1 gives the exclusive edge that the
    // window's far side is compared with.
    if (cursor.x() + w <= screen.right() + 1 && cursor.y() + h <= screen.bottom() + 1) {
        top = cursor.y() - h / 4;
        left = cursor.x() - w / 2;
    } else {
        left = screen.left() + (screen.width() - w) / 2;
        top = screen.top() + (screen.height() - h) / 2;
    }
    // An edge past the top or left is moved 10 pixels inside the screen, while one past the bottom
    // or right is set flush with that edge.
    if (top < screen.top())
        top = screen.top() + 10;
    else if (top + h > screen.bottom() + 1)
        top = screen.bottom() + 1 - h;
    if (left < screen.left())
        left = screen.left() + 10;
    else if (left + w > screen.right() + 1)
        left = screen.right() + 1 - w;
    return { left, top };
}

void TReporterFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    const QPoint cursor = QCursor::pos();
    // screenAt gives null when the pointer is on no screen. Without a primary screen as well, the
    // window is not moved.
    const QScreen *screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(PlaceNear(screen->availableGeometry(), frameGeometry().size(), cursor));
}
