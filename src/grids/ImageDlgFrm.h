#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <functional>

class QLabel;
class QScrollArea;
class QToolBar;
class QToolButton;

// The picture window: shows one picture in a scrolling area, loads it from a
// file, writes it to a file or removes it. The owner reads Picture() and
// Ext() after OK; OnConfirm, when set, decides whether OK may close the
// window.
class TImageDlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TImageDlgFrm(QWidget *parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture, const QString &ext = QString());
    // The lower-case extension of the file the picture came from.
    QString Ext() const { return m_ext; }
    void SetExt(const QString &ext) { m_ext = ext.toLower(); }

    // The filter of the file dialogs: JPEG first, then every format the
    // program can read.
    static QString FileFilter();

    // Asked with the picture when OK is pressed; false keeps the window open.
    std::function<bool(const QPixmap &)> OnConfirm;

    void LoadPicture();
    void SavePicture();
    void ClearPicture();
    void Confirm();

    QToolBar *ToolBar1;
    QToolButton *LoadBtn1;
    QToolButton *SaveBtn1;
    QToolButton *ClearBtn1;
    QToolButton *OkBtn1;
    QToolButton *CancelBtn1;
    QToolButton *ZoomInBtn1;
    QToolButton *ZoomOutBtn1;
    QScrollArea *ScrollBox1;
    QLabel *Image1;

private:
    QToolButton *addButton(const QString &name, const QString &text, bool visible = true);
    void showPicture();

    QPixmap m_picture;
    QString m_ext;
};
