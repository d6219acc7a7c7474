/*
 * Builds the frameless, always-on-top splash window: an optional picture above a status label, at
 * least 420 px wide and centred on the primary screen. The picture comes from splash.jpg in the
 * data folder and is hidden when that file is missing or unreadable. ShowHint then updates the
 * label as start-up goes on.
 */
#include "SplashFrm.h"

#include "data/Paths.h"
#include "proj/ZqProj.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSplashFrm::TSplashFrm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"TSplashFrm"_s);
    setWindowTitle(ZqProj::AppTitle);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(u"正在创建数据连接..."_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(Image1);
    layout->addWidget(Label1);
    setStyleSheet(u"TSplashFrm { background: white; border: 1px solid #8fa3bf; }"_s);
    // FormCreate runs before adjustSize, so the computed size includes the picture when there is
    // one.
    FormCreate();
    adjustSize();
    // Without a picture the label alone may be narrower, so the width is raised to 420 while the
    // height is kept.
    if (width() < 420)
        resize(420, height());
    // Places the window's centre on the centre of the screen's available area; with no primary
    // screen the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashFrm::FormCreate()
{
    const QString path = ZqPaths::DataFolder() + u"/splash.jpg"_s;
    if (QFile::exists(path)) {
        QPixmap p(path);
        if (!p.isNull())
            Image1->setPixmap(p);
    }
    // A hidden picture label takes no space in the layout, so without a picture the window is only
    // as tall as the text.
    Image1->setVisible(Image1->pixmap().isNull() == false);
}

void TSplashFrm::ShowHint(const QString &text)
{
    // For example, "Loading" becomes "Loading." and then "Loading.." on later empty calls.
    if (text.isEmpty())
        Label1->setText(Label1->text() + u'.');
    else
        Label1->setText(text);
    // Paints at once rather than at the next event processing, so the hint shows even while
    // start-up work keeps the event loop busy.
    Label1->repaint();
}
