#pragma once

#include "forms/BaseForms.h"
#include "ledger/AssetSet.h"

#include <functional>
#include <memory>

class QLineEdit;
class TGridcx;

// "请选择设备": every piece of equipment the operator may see, narrowed by a
// keyword typed above the grid. "确定" (or a double click) hands the current
// row to the callback, which decides whether the window closes; without a
// callback it simply closes with OK.
class TAssetPickFrm : public TADlgFrm
{
    Q_OBJECT

public:
    // Given the chosen equipment; false keeps the window open.
    using TPickedCallback = std::function<bool(const TAssetData &)>;

    explicit TAssetPickFrm(QWidget *parent = nullptr);
    ~TAssetPickFrm() override;

    // Layout key of the grid.
    static constexpr int GridKey = 254;

    TAssetSet *Assets() const { return m_set.get(); }
    TGridcx *Grid1;
    QLineEdit *edtSearch1; // "关键字搜索"
    TPickedCallback OnPicked;

    // Makes the row with the id current; false (and the cursor left where it
    // was) when the equipment is not listed.
    bool SelectId(int id);
    // The current row, as the callback receives it.
    TAssetData Current() const;
    void edtSearch1Change(const QString &text);

protected:
    bool CloseQuery() override;

private:
    std::unique_ptr<TAssetSet> m_set;
};

// Opens the picker on the equipment with the id (-1 for none); "确定" is
// enabled only with a callback, which receives the chosen record. True when
// closed with OK.
bool PickAsset(int id, const TAssetPickFrm::TPickedCallback &callback, QWidget *owner = nullptr);
// The picker starting at data.Id; the chosen record is written to data. True
// when one was chosen.
bool PickAsset(QWidget *parent, TAssetData &data);
// The picker without a callback; on OK the current row is returned in data.
bool ChooseAsset(TAssetData &data, QWidget *owner = nullptr);
