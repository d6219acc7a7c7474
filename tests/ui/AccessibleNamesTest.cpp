#include "forms/AccessibleNames.h"

#include "ShellTestSupport.h"
#include "changes/ui/DiscardFrms.h"
#include "changes/ui/MoveFrms.h"
#include "changes/ui/RentFrms.h"
#include "changes/ui/StateFrms.h"
#include "data/ClientDataSet.h"
#include "grids/DataExporterFrm.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/RepairEditFrm.h"
#include "maintenance/ui/TezhongEditFrm.h"

#include <QCoreApplication>
#include <QListWidget>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// A screen reader names every input by its label: the windows are shown and
// every input of theirs is walked; the unnamed ones are reported.
class AccessibleNames : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }

    // "window: input" of every shown input without an accessible name.
    static QStringList Unnamed(QWidget *window)
    {
        QStringList out;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisible() && IsNamedInput(w) && w->accessibleName().isEmpty())
                out << window->objectName() + u": "_s + w->objectName() + u" ("_s
                        + QString::fromLatin1(w->metaObject()->className()) + u')';
        return out;
    }
};

TEST_P(AccessibleNames, EveryInputOfTheEditorsIsNamedByItsLabel)
{
    TAssetSet set;
    set.Open();
    TZqClientDataSet rows;
    rows.AddFieldDef(TFieldType::WideString, u"Code"_s, 20, true, u"设备编号"_s);
    rows.CreateDataSet();
    const std::function<QWidget *()> windows[] = {
        [&set] { return NewAsset(nullptr, &set); },
        [] { return TMoveEditFrm::Create(nullptr); },
        [] { return TStateEditFrm::Create(nullptr); },
        [] { return TDiscardEditFrm::Create(nullptr); },
        [] { return TRentEditFrm::Create(nullptr); },
        [] { return TRepairEditFrm::Create(nullptr); },
        [] { return new TAccidentEditorFrm(nullptr); },
        [] { return TTezhongEditFrm::Create(nullptr); },
        [] { return new TCompanyInfoFrm(nullptr); },
        [] { return new TOperatorEditorFrm(nullptr); },
        [] { return new TPasswordChangerFrm(nullptr); },
        [&rows] { return new TDataExporterFrm(rows.DataSet(), nullptr); },
    };
    QStringList unnamed;
    int inputs = 0;
    for (const auto &open : windows) {
        std::unique_ptr<QWidget> window(open());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QCoreApplication::processEvents();
        for (QWidget *w : window->findChildren<QWidget *>())
            inputs += w->isVisible() && IsNamedInput(w);
        unnamed << Unnamed(window.get());
        window->hide();
    }
    EXPECT_GT(inputs, 60);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u"\n"_s).toStdString();
}

TEST_P(AccessibleNames, TheCardsMultiLineFieldsAreNamed)
{
    TAssetSet set;
    set.Open();
    std::unique_ptr<TAssetEditFrm> card(NewAsset(nullptr, &set));
    card->setAttribute(Qt::WA_DeleteOnClose, false);
    card->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(card->memRemark1->accessibleName(), u"备注"_s);
    EXPECT_EQ(card->lstKinds1->accessibleName(), u"设备标识"_s);
    EXPECT_EQ(card->edtCode1->accessibleName(), u"设备编号"_s);
}

ZQ_INSTANTIATE_ENGINES(AccessibleNames);
