#pragma once

#include "ZqGridcx.h"

#include <QList>

// The second grid of the system (coding rules, the import previews): the
// services of TzqGridcx on the same model and view, plus multi-column
// sorting by title clicks, its own arrow keys and the filter dialog. Columns a
// layout does not name stay visible.
class TzqDBGrid : public TzqGridcx
{
    Q_OBJECT

public:
    explicit TzqDBGrid(QWidget *parent = nullptr);
    ~TzqDBGrid() override;

    int LayoutId() const { return m_layoutId; }
    // Stores the key and loads its layout at once.
    void SetLayoutId(int key);
    // Run after each row a batch update changed.
    std::function<void()> BatchProc;

    bool CheckDataSource();
    void PopupButtonClick(QWidget *sender);
    void SortClick() override;
    void FilterClick();
    void SaveLayoutClick() override;
    void SaveToExcelClick() override;
    void SaveToHtmlClick() override;
    void BatchUpdateClick() override;
    // The title sort marks in marking order: column and descending.
    const QList<std::pair<int, bool>> &SortMarks() const { return m_marks; }

signals:
    // Every key pressed in the grid, the arrows after the grid has moved by
    // them, so that the window can act on any key.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool LayoutHidesUnnamed() const override { return false; }
    void TitleClicked(int column) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_layoutId = 0;
    QList<std::pair<int, bool>> m_marks;
};
