#pragma once

#include <QDialog>
#include <QStyle>

class QFrame;
class QHBoxLayout;
class QAction;
class QPushButton;
class QToolBar;
class QVBoxLayout;

// The main window other windows place themselves by.
QWidget *ZqMainForm();
void SetZqMainForm(QWidget *form);

// Opens the program's help viewer on a topic page; the topic of a window is
// its object name without the last three characters ("LoginFrm" gives
// "Login").
void ShowHelpTopic(const QString &topic);
QString HelpTopicOf(const QWidget *window);

// A row with "确定" (btnOk1) and "取消" (btnCancel1) on the right, for windows
// that lay out their own buttons.
QHBoxLayout *NewOkCancelRow(QWidget *parent, QPushButton *&ok, QPushButton *&cancel);

// An action at the end of a toolbar with the style's icon, the caption and
// an object name.
QAction *NewToolAction(QToolBar *bar, const QString &name, const QString &text, QStyle::StandardPixmap icon);
// A window's tool bar "ToolBar1", captions under the icons.
QToolBar *NewToolBar(QWidget *parent);

// Root of the system's windows: placement when shown, F1 help, and resizing
// of borderless windows by the bands along their edges.
class TaFrm : public QDialog
{
    Q_OBJECT

public:
    // Where the window is centred after it has been placed at the pointer.
    enum TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
    // What a point of a borderless window grabs.
    enum class THit { Client, TopLeft, TopRight, BottomRight, BottomLeft, Left, Top, Right, Bottom };

    explicit TaFrm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    TPosition Position = poDesigned;

    // An empty topic means the window's own topic.
    virtual void ShowHelp(const QString &topic = QString());
    void PlaceAtCursor();
    void FitToMainForm();

    // Top-left corner of a window of this size centred on the pointer, kept
    // inside the screen (20 pixels from the left and top, 20 from the right,
    // 50 from the bottom).
    static QPoint PlaceAt(const QRect &screen, const QSize &window, const QPoint &cursor);
    static THit HitTest(const QPoint &p, const QSize &size);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void centre();
    bool borderless() const;
};

// Modal dialog with OK, Cancel and Help along the bottom. A descendant puts
// its controls into ClientArea and checks its input in CloseQuery: a refusal
// keeps the dialog open with everything typed, and so does an error, which
// goes on to the command that pressed OK.
// Enter moves on to the next control (Shift+Enter back) and presses only a
// button that has the focus: no button is the default, so Enter in a field
// never ends a half-filled dialog. A multi-line memo and a grid's cell editor
// keep Enter for themselves.
class TADlgFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TADlgFrm(QWidget *parent = nullptr);

    QWidget *ClientArea;
    QFrame *BgBevel1;
    QPushButton *OkBtn1;
    QPushButton *CancelBtn1;
    QPushButton *HelpBtn1;

    void accept() override;

protected:
    // Asked when the dialog would end with OK.
    virtual bool CloseQuery() { return true; }
    // Enter in this field presses OK (the login's password).
    void SetOkOnEnter(QWidget *field) { m_okOnEnter = field; }
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_buttonRow;

private:
    QWidget *m_okOnEnter = nullptr;
};

// Modal management dialog that only closes (Close and Help).
class TAInfoDlgFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TAInfoDlgFrm(QWidget *parent = nullptr);

    QWidget *ClientArea;
    QFrame *BgBevel1;
    QPushButton *CloseBtn1;
    QPushButton *HelpBtn1;
};

// Non-modal window that stays above the main window and frees itself when
// closed.
class TWinFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TWinFrm(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};

// List window: fills the main window but for a margin.
class TListFrm : public TWinFrm
{
    Q_OBJECT

public:
    explicit TListFrm(QWidget *parent = nullptr);
};
