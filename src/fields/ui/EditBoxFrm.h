#pragma once

#include "fields/FieldRecords.h"
#include "forms/BaseForms.h"

#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// "自定义": the layout of one field box. Every visible field of the box is
// shown as an edit control and a caption on the design surface; both are
// moved by dragging them with the mouse. "项目选择" chooses the fields of the
// box in the field list; OK stores the fields with their positions.
class TEditBoxFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TEditBoxFrm(QWidget *parent = nullptr);

    QScrollArea *ScrollBox1; // the design surface
    QPushButton *Button1; // "项目选择"
    QLabel *Label1; // the hint
    QPushButton *btnOk1;
    QPushButton *Button2; // "取消"

    // Rebuilds the design surface from the style: an edit control and a
    // caption for every visible field, at their stored positions.
    void SetStyle(const REditStyle &style);
    // The style with the positions of the controls as they stand now;
    // hidden fields keep theirs.
    REditStyle GetStyle() const;

    // The controls of a field (by its definition id) on the surface, or
    // nullptr.
    QLineEdit *EditOf(int fieldId) const;
    QLabel *LabelOf(int fieldId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFields();
    void save();
    void fitSurface();

    REditStyle m_style;
    QWidget *m_surface;
    // the control being dragged, and where it and the pointer started
    QWidget *m_dragged = nullptr;
    QPoint m_dragStart;
    QPoint m_pointerStart;
};

// Opens the designer on a box of the equipment extension, modal; true when
// the box was stored.
bool DesignEquiBox(QWidget *parent, int boxId);
