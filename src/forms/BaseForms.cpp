/*
 * Supplies the machinery the program's windows share: a tracked main window, help topics taken
 * from object names, toolbar helpers, and the root TaFrm, which places itself each time the
 * program shows it and lets a borderless window be resized from its edges. TADlgFrm and
 * TAInfoDlgFrm each build a client area, a sunken bevel and a right-aligned button row. In
 * TADlgFrm, OK reaches accept, which asks CloseQuery before closing, and keyPressEvent reroutes
 * Enter. TWinFrm and TListFrm are non-modal windows that free themselves when closed; a list
 * window takes its size from the main window.
 */
#include "BaseForms.h"

#include "AccessibleNames.h"
#include "Command.h"
#include "HelpViewer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
// A QPointer, so ZqMainForm returns nullptr once the main window is destroyed instead of a
// dangling pointer.
QPointer<QWidget> g_mainForm;
}

QWidget *ZqMainForm()
{
    return g_mainForm;
}

void SetZqMainForm(QWidget *form)
{
    g_mainForm = form;
}

QString HelpTopicOf(const QWidget *window)
{
    const QString name = window ? window->objectName() : QString();
    // Only a name longer than three characters gives a topic: "LoginFrm" gives "Login", while
    // "Frm" or an unnamed window gives an empty topic.
    return name.size() > 3 ? name.left(name.size() - 3) : QString();
}

void ShowHelpTopic(const QString &topic)
{
    THelpViewer::ShowTopic(topic);
}

// ---------------------------------------------------------------------------

QAction *NewToolAction(QToolBar *bar, const QString &name, const QString &text, QStyle::StandardPixmap icon)
{
    QAction *a = bar->addAction(bar->style()->standardIcon(icon), text);
    a->setObjectName(name);
    return a;
}

QToolBar *NewToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return bar;
}

TaFrm::TaFrm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    InstallAccessibleNames();
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // WindowShortcut limits F1 to this window, so with several windows open only the active one
    // opens its help.
    help->setContext(Qt::WindowShortcut);
    ConnectCommand(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

void TaFrm::ShowHelp(const QString &topic)
{
    ShowHelpTopic(topic.isEmpty() ? HelpTopicOf(this) : topic);
}

QPoint TaFrm::PlaceAt(const QRect &screen, const QSize &window, const QPoint &cursor)
{
    const int sw = screen.width(), sh = screen.height();
    const int w = window.width(), h = window.height();
    // The pointer is made relative to the screen, so the clamping below also works on a screen
    // whose origin is not 0,0.
    const int x = cursor.x() - screen.left(), y = cursor.y() - screen.top();
    int left = x - w / 2;
    // Example: a screen 1920 wide and a window 400 wide. A pointer at x 100 gives left -100, which
    // becomes 20. A pointer at 1900 gives 1700, which is more than 1920-400-20 = 1500, so it
    // becomes 1500.
    if (left < 0)
        left = 20;
    else if (left > sw - w - 20)
        left = sw - w - 20;
    int top = y - h / 2;
    // Below the top the window keeps 50 pixels free at the bottom, so top + h must not pass sh -
    // 50.
    if (top < 0)
        top = 20;
    else if (top + h > sh - 50)
        top = sh - h - 50;
    // Turns the screen-relative corner back into global coordinates.
    return QPoint(screen.left() + left, screen.top() + top);
}

void TaFrm::PlaceAtCursor()
{
    const QPoint cursor = QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(cursor);
    // A pointer that lies on no screen falls back to the primary screen. With no screen at all the
    // window stays where it is.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // frameGeometry includes the title bar, so the whole framed window is kept on the screen.
    move(PlaceAt(screen->geometry(), frameGeometry().size(), cursor));
}

void TaFrm::FitToMainForm()
{
    QWidget *main = ZqMainForm();
    // Does nothing without a main form, or when this window is the main form.
    if (!main || main == this)
        return;
    const QRect g = main->frameGeometry();
    // Leaves a 50-pixel margin on every side of the main window's frame.
    setGeometry(g.left() + 50, g.top() + 50, g.width() - 100, g.height() - 100);
}

void TaFrm::centre()
{
    QRect around;
    // Picks the rectangle to centre on. When the owner or the main form is missing or hidden,
    // around stays null and the screen is used below.
    switch (Position) {
    case poDesigned:
        return;
    case poScreenCenter:
        if (const QScreen *s = screen())
            around = s->availableGeometry();
        break;
    case poMainFormCenter:
        if (QWidget *m = ZqMainForm(); m && m != this && m->isVisible())
            around = m->frameGeometry();
        break;
    case poOwnerFormCenter:
        // The owner's top-level window is used, not the parent widget itself, which may be a child
        // control.
        if (QWidget *p = parentWidget(); p && p->isVisible())
            around = p->window()->frameGeometry();
        else if (QWidget *m = ZqMainForm(); m && m != this && m->isVisible())
            around = m->frameGeometry();
        break;
    }
    if (around.isNull()) {
        if (const QScreen *s = screen())
            around = s->availableGeometry();
        else
            return;
    }
    const QSize size = frameGeometry().size();
    // Example: around 0,0 to 1000x800 and a frame 400x300: the centre is about (499,399), so the
    // corner goes to about (299,249).
    move(around.center() - QPoint(size.width() / 2, size.height() / 2));
}

void TaFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, keeps the position. Only
    // a show the program asks for places the window again.
    if (event->spontaneous())
        return;
    // centre runs after PlaceAtCursor, so for any Position other than poDesigned the pointer
    // placement is replaced by the centring.
    PlaceAtCursor();
    centre();
}

bool TaFrm::borderless() const
{
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

TaFrm::THit TaFrm::HitTest(const QPoint &p, const QSize &size)
{
    const int x = p.x(), y = p.y(), w = size.width(), h = size.height();
    // Corners are tested first and are 10-pixel squares; the edges are 5-pixel bands. Example for
    // 300x200: (295,3) is TopRight, (150,198) is Bottom, and (150,7) is Client.
    if (x < 10 && y < 10)
        return THit::TopLeft;
    if (x > w - 10 && y < 10)
        return THit::TopRight;
    if (x > w - 10 && y > h - 10)
        return THit::BottomRight;
    if (x < 10 && y > h - 10)
        return THit::BottomLeft;
    if (x < 5)
        return THit::Left;
    if (y < 5)
        return THit::Top;
    if (x > w - 5)
        return THit::Right;
    if (y > h - 5)
        return THit::Bottom;
    return THit::Client;
}

namespace {

Qt::Edges edgesOf(TaFrm::THit hit)
{
    switch (hit) {
    case TaFrm::THit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TaFrm::THit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case TaFrm::THit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case TaFrm::THit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case TaFrm::THit::Left:
        return Qt::LeftEdge;
    case TaFrm::THit::Top:
        return Qt::TopEdge;
    case TaFrm::THit::Right:
        return Qt::RightEdge;
    case TaFrm::THit::Bottom:
        return Qt::BottomEdge;
    case TaFrm::THit::Client:
        break;
    }
    // Client gives no edges, which makes mousePressEvent fall back to the normal press handling.
    return Qt::Edges();
}

Qt::CursorShape cursorOf(TaFrm::THit hit)
{
    switch (hit) {
    case TaFrm::THit::TopLeft:
    case TaFrm::THit::BottomRight:
        return Qt::SizeFDiagCursor;
    case TaFrm::THit::TopRight:
    case TaFrm::THit::BottomLeft:
        return Qt::SizeBDiagCursor;
    case TaFrm::THit::Left:
    case TaFrm::THit::Right:
        return Qt::SizeHorCursor;
    case TaFrm::THit::Top:
    case TaFrm::THit::Bottom:
        return Qt::SizeVerCursor;
    case TaFrm::THit::Client:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

void TaFrm::mousePressEvent(QMouseEvent *event)
{
    if (borderless() && event->button() == Qt::LeftButton) {
        const Qt::Edges edges = edgesOf(HitTest(event->position().toPoint(), size()));
        // When startSystemResize refuses, or there is no native window, the press goes on to
        // QDialog.
        if (edges && windowHandle() && windowHandle()->startSystemResize(edges)) {
            event->accept();
            return;
        }
    }
    QDialog::mousePressEvent(event);
}

void TaFrm::mouseMoveEvent(QMouseEvent *event)
{
    // The cursor changes only while no button is held, so it stays the same during a drag.
    if (borderless() && event->buttons() == Qt::NoButton)
        setCursor(cursorOf(HitTest(event->position().toPoint(), size())));
    QDialog::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------

TADlgFrm::TADlgFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // Dialogs centre on the window that owns them.
    Position = poOwnerFormCenter;
    setModal(true);
    m_layout = new QVBoxLayout(this);
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(u"ClientArea"_s);
    // The client area takes all the stretch, so the bevel and the button row keep their natural
    // height at the bottom.
    m_layout->addWidget(ClientArea, 1);
    BgBevel1 = new QFrame(this);
    BgBevel1->setObjectName(u"BgBevel1"_s);
    BgBevel1->setFrameShape(QFrame::HLine);
    BgBevel1->setFrameShadow(QFrame::Sunken);
    m_layout->addWidget(BgBevel1);
    auto *buttons = m_buttonRow = new QHBoxLayout();
    buttons->addStretch(1);
    OkBtn1 = new QPushButton(u"确定(&O)"_s, this);
    OkBtn1->setObjectName(u"OkBtn1"_s);
    CancelBtn1 = new QPushButton(u"取消"_s, this);
    CancelBtn1->setObjectName(u"CancelBtn1"_s);
    HelpBtn1 = new QPushButton(u"帮助"_s, this);
    HelpBtn1->setObjectName(u"HelpBtn1"_s);
    buttons->addWidget(OkBtn1);
    buttons->addWidget(CancelBtn1);
    buttons->addWidget(HelpBtn1);
    m_layout->addLayout(buttons);
    // OK goes to accept, which checks CloseQuery. Cancel rejects at once, with no check.
    ConnectCommand(OkBtn1, &QPushButton::clicked, this, &TADlgFrm::accept);
    connect(CancelBtn1, &QPushButton::clicked, this, &QDialog::reject);
    ConnectCommand(HelpBtn1, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

void TADlgFrm::accept()
{
    // A refusal returns without closing, so everything typed is kept.
    if (!CloseQuery())
        return;
    TaFrm::accept();
}

void TADlgFrm::showEvent(QShowEvent *event)
{
    // A button of a dialog is by default pressed by Enter in any field once
    // it has had the focus; here Enter presses only the focused button.
    const auto buttons = findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        // Buttons inside nested windows are left alone. This runs on every show, so buttons added
        // after construction are also covered.
        if (b->window() == this) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    }
    TaFrm::showEvent(event);
}

void TADlgFrm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Keypad Enter and Shift+Enter count as Enter. Any other modifier, such as Ctrl or Alt, gets
    // the default handling.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || mods) {
        TaFrm::keyPressEvent(event);
        return;
    }
    QWidget *focus = focusWidget();
    // The field set by SetOkOnEnter presses OK, which runs CloseQuery like a click.
    if (focus && focus == m_okOnEnter) {
        OkBtn1->click();
        return;
    }
    if (auto *button = qobject_cast<QPushButton *>(focus)) {
        button->click();
        return;
    }
    // a cell editor inside a grid: the grid decides what Enter does
    for (QWidget *w = focus ? focus->parentWidget() : nullptr; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(w)) {
            event->ignore();
            return;
        }
    }
    // Shift+Enter moves the focus back; plain Enter moves it forward.
    focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
}

TAInfoDlgFrm::TAInfoDlgFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    // Information dialogs centre on the main form, not on their owner.
    Position = poMainFormCenter;
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(u"ClientArea"_s);
    layout->addWidget(ClientArea, 1);
    BgBevel1 = new QFrame(this);
    BgBevel1->setObjectName(u"BgBevel1"_s);
    BgBevel1->setFrameShape(QFrame::HLine);
    BgBevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(BgBevel1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    CloseBtn1 = new QPushButton(u"关闭"_s, this);
    CloseBtn1->setObjectName(u"CloseBtn1"_s);
    HelpBtn1 = new QPushButton(u"帮助"_s, this);
    HelpBtn1->setObjectName(u"HelpBtn1"_s);
    buttons->addWidget(CloseBtn1);
    buttons->addWidget(HelpBtn1);
    layout->addLayout(buttons);
    connect(CloseBtn1, &QPushButton::clicked, this, &QDialog::reject);
    ConnectCommand(HelpBtn1, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

QHBoxLayout *NewOkCancelRow(QWidget *parent, QPushButton *&ok, QPushButton *&cancel)
{
    // The row has no parent until the caller adds it to a layout. Both buttons are children of
    // parent.
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    ok = new QPushButton(u"确定"_s, parent);
    ok->setObjectName(u"btnOk1"_s);
    cancel = new QPushButton(u"取消"_s, parent);
    cancel->setObjectName(u"btnCancel1"_s);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

TWinFrm::TWinFrm(QWidget *parent)
    : TaFrm(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // A closed window is deleted.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TWinFrm::closeEvent(QCloseEvent *event)
{
    // The attribute is set again after the base handler, so an accepted close still frees the
    // window.
    TaFrm::closeEvent(event);
    // whatever a close handler decided, a closed window is freed
    if (event->isAccepted())
        setAttribute(Qt::WA_DeleteOnClose);
}

TListFrm::TListFrm(QWidget *parent)
    : TWinFrm(parent)
{
    // The geometry is taken from the main form as it is when the window is built. Position stays
    // poDesigned, so on the first show PlaceAtCursor moves the window and centre leaves it there.
    FitToMainForm();
}
