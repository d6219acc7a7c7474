/*
 * Implements the picture dialog: a tool bar of text buttons above a scroll area whose label shows
 * the held pixmap. The pixmap and its lower-case extension are the dialog's state. SetPicture,
 * LoadPicture and ClearPicture change that state and redraw through showPicture, while SavePicture
 * only reads it. OK asks OnConfirm, when set, before accepting; Cancel rejects.
 */
#include "ImageDlgFrm.h"

#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"

#include <QAction>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QList>
#include <QScreen>
#include <QScrollArea>
#include <QSize>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TImageDlgFrm::TImageDlgFrm(QWidget *parent)
    : QDialog(parent)
    , ToolBar1(new QToolBar(this))
{
    setObjectName(u"ImageDlgFrm"_s);
    setWindowTitle(u"图像"_s);
    ToolBar1->setObjectName(u"ToolBar1"_s);

    LoadBtn1 = addButton(u"LoadBtn1"_s, u"载入    "_s);
    SaveBtn1 = addButton(u"SaveBtn1"_s, u"输出"_s);
    ClearBtn1 = addButton(u"ClearBtn1"_s, u"清除"_s);
    ZoomInBtn1 = addButton(u"ZoomInBtn1"_s, u"放大"_s, false);
    ZoomOutBtn1 = addButton(u"ZoomOutBtn1"_s, u"缩小"_s, false);
    ToolBar1->addSeparator();
    OkBtn1 = addButton(u"OkBtn1"_s, u"确定"_s);
    CancelBtn1 = addButton(u"CancelBtn1"_s, u"取消"_s);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    // The label keeps its own size, so a picture larger than the area scrolls instead of being
    // squeezed; showPicture resizes the label after each change.
    ScrollBox1->setWidgetResizable(false);
    Image1 = new QLabel;
    Image1->setObjectName(u"Image1"_s);
    ScrollBox1->setWidget(Image1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ScrollBox1, 1);

    ConnectCommand(LoadBtn1, &QToolButton::clicked, this, &TImageDlgFrm::LoadPicture);
    ConnectCommand(SaveBtn1, &QToolButton::clicked, this, &TImageDlgFrm::SavePicture);
    ConnectCommand(ClearBtn1, &QToolButton::clicked, this, &TImageDlgFrm::ClearPicture);
    ConnectCommand(OkBtn1, &QToolButton::clicked, this, &TImageDlgFrm::Confirm);
    connect(CancelBtn1, &QToolButton::clicked, this, &TImageDlgFrm::reject);

    resize(480, 360);
}

QToolButton *TImageDlgFrm::addButton(const QString &name, const QString &text, bool visible)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // a widget on a tool bar is shown and hidden through its action
    ToolBar1->addWidget(button)->setVisible(visible);
    return button;
}

QString TImageDlgFrm::FileFilter()
{
    QStringList patterns;
    // Each format becomes a lower-cased pattern added once, so duplicates collapse into one entry.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats) {
        const QString pattern = u"*."_s + QString::fromLatin1(format).toLower();
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    // The JPEG entry comes first in the list; the second entry joins every readable format, e.g.
    // "*.bmp *.gif *.jpg".
    return u"JPEG Image File (*.jpg *.jpeg);;所有图像 ("_s + patterns.join(u' ') + u")"_s;
}

void TImageDlgFrm::SetPicture(const QPixmap &picture, const QString &ext)
{
    m_picture = picture;
    SetExt(ext);
    showPicture();
}

void TImageDlgFrm::showPicture()
{
    // A null pixmap clears the label rather than setting an empty one; adjustSize then fits the
    // label to its content.
    if (m_picture.isNull())
        Image1->clear();
    else
        Image1->setPixmap(m_picture);
    Image1->adjustSize();
}

void TImageDlgFrm::LoadPicture()
{
    const QString path = GPrompter().OpenFile(u"载入图像"_s, QString(), FileFilter());
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true); // photos stand the way the camera held them
    const QImage image = reader.read();
    // An unreadable file leaves the current picture and extension unchanged and reports the
    // reader's own error text.
    if (image.isNull()) {
        ShowInfo(u"不能读取图像文件:\r\n%1\r\n%2"_s.arg(path, reader.errorString()));
        return;
    }
    // The extension comes from the file name, not the data, and SetExt lower-cases it.
    SetPicture(QPixmap::fromImage(image), QFileInfo(path).suffix());

    // Grow the window so the picture fits, within the screen.
    QSize size = this->size();
    // The window only grows: e.g. a 600x400 picture in a 480x360 window gives 630x500, since 480
    // is below 600 and 360-50 is below 400. That size is capped to the screen's available area,
    // and expandedTo keeps any larger size the window already had.
    if (size.width() < m_picture.width())
        size.setWidth(m_picture.width() + 30);
    if (size.height() - 50 < m_picture.height())
        size.setHeight(m_picture.height() + 100);
    if (const QScreen *s = screen())
        size = size.boundedTo(s->availableGeometry().size());
    resize(size.expandedTo(this->size()));
}

void TImageDlgFrm::SavePicture()
{
    if (m_picture.isNull()) {
        ShowInfo(u"没有可以输出的图像."_s);
        return;
    }
    QString path = GPrompter().SaveFile(u"输出图像"_s, QString(), FileFilter());
    if (path.isEmpty())
        return;
    // A name without an extension gets the picture's own extension, or png when none is known,
    // since save picks the format from the suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += u"."_s + (m_ext.isEmpty() ? u"png"_s : m_ext);
    if (!m_picture.save(path))
        ShowInfo(u"不能保存图像文件:\r\n%1\r\n请检查文件夹是否可写, 扩展名是否是可以保存的图像格式."_s.arg(path));
}

void TImageDlgFrm::ClearPicture()
{
    // Clearing drops the extension too, so a later save without a suffix falls back to png.
    m_picture = QPixmap();
    m_ext.clear();
    showPicture();
}

void TImageDlgFrm::Confirm()
{
    // A hook answering false keeps the dialog open; without a hook OK always accepts, even with no
    // picture.
    if (OnConfirm && !OnConfirm(m_picture))
        return;
    accept();
}
