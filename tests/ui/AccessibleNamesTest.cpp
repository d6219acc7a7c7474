/*
 * Checks that every visible input in the editor, list and dialog windows carries a non-empty
 * accessible name. Each test builds a list of factory lambdas and hands it to Walk. Walk opens the
 * windows one at a time, counts their visible inputs and collects the unnamed ones through
 * Unnamed. A test passes only if the count clears a floor, so an empty walk cannot pass, and no
 * unnamed input is found. The card test also pins the exact names of three of the asset card's
 * fields.
 */
#include "forms/AccessibleNames.h"

#include "ShellTestSupport.h"
#include "app/DBConfigFrm.h"
#include "app/LoginFrm.h"
#include "changes/ui/DiscardFrms.h"
#include "changes/ui/MoveFrms.h"
#include "changes/ui/RentFrms.h"
#include "changes/ui/StateFrms.h"
#include "data/ClientDataSet.h"
#include "fields/ui/FieldEditFrm.h"
#include "grids/BatchUpdateFrm.h"
#include "grids/DataExporterFrm.h"
#include "grids/FltrDlgFrm.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"
#include "ledger/AssetWhere.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetFindFrm.h"
#include "ledger/ui/AssetStatFrm.h"
#include "ledger/ui/CodeRightEditorFrm.h"
#include "maintenance/ui/AccidentCountFrm.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/RepairEditFrm.h"
#include "maintenance/ui/RepairListFrm.h"
#include "maintenance/ui/RepairStatFrm.h"
#include "maintenance/ui/TezhongEditFrm.h"
#include "proj/ui/BackupFrm.h"
#include "proj/ui/FeedbackFrm.h"
#include "proj/ui/OperatorsFrm.h"
#include "proj/ui/SqlToolFrm.h"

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
        // The base setup runs first; only then is the operator loaded as "sa" and its code right
        // set up, so every window built later sees a logged-in operator with that right.
        ShellTest::SetUp();
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }

    // Shows each window, walks its inputs, and answers the unnamed ones;
    // inputs counts the inputs walked.
    static QStringList Walk(const QList<std::function<QWidget *()>> &windows, int &inputs)
    {
        // One entry per unnamed input across all windows, in the order the windows are listed.
        QStringList unnamed;
        for (const auto &open : windows) {
            // The window is owned here and deleted at the end of each loop pass, so only one
            // window is alive at a time.
            std::unique_ptr<QWidget> window(open());
            // With delete-on-close left on, Qt could delete the window itself and the unique_ptr
            // would delete it a second time.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
            // Lets the events posted by show() run before the children are examined, so isVisible
            // reflects the shown window.
            QCoreApplication::processEvents();
            // Adding the bool counts 1 for each visible input that IsNamedInput accepts; hidden
            // children are left out of both the count and the report.
            for (QWidget *w : window->findChildren<QWidget *>())
                inputs += w->isVisible() && IsNamedInput(w);
            // Unnamed walks the same children again with the same visibility and input test, plus
            // the empty-name check.
            unnamed << Unnamed(window.get());
            // Hidden before the unique_ptr deletes it, so no shown window is destroyed.
            window->hide();
        }
        return unnamed;
    }

    // "window: input" of every shown input without an accessible name.
    static QStringList Unnamed(QWidget *window)
    {
        QStringList out;
        // Each entry reads window name, input name and class, e.g. "TFoo: edtCode (QLineEdit)" for
        // an unnamed line edit, which points straight at the widget to fix.
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisible() && IsNamedInput(w) && w->accessibleName().isEmpty())
                out << window->objectName() + u": "_s + w->objectName() + u" ("_s
                        + QString::fromLatin1(w->metaObject()->className()) + u')';
        return out;
    }
};

TEST_P(AccessibleNames, EveryInputOfTheEditorsIsNamedByItsLabel)
{
    // The asset set is opened before the card factory runs, since NewAsset is given it.
    TAssetSet set;
    set.Open();
    TZqClientDataSet rows;
    // A one-field data set, so the exporter window is built over real field definitions.
    rows.AddFieldDef(TFieldType::WideString, u"Code"_s, 20, true, u"设备编号"_s);
    rows.CreateDataSet();
    const QList<std::function<QWidget *()>> windows {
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
    int inputs = 0;
    const QStringList unnamed = Walk(windows, inputs);
    // A floor on the walked inputs: if the windows showed fewer than 61, the empty-list check
    // below would prove little.
    EXPECT_GT(inputs, 60);
    // On failure every unnamed input is printed, one per line.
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
    // The multi-line and list fields are named after the texts they are checked against here, not
    // left empty.
    EXPECT_EQ(card->memRemark1->accessibleName(), u"备注"_s);
    EXPECT_EQ(card->lstKinds1->accessibleName(), u"设备标识"_s);
    EXPECT_EQ(card->edtCode1->accessibleName(), u"设备编号"_s);
}

TEST_P(AccessibleNames, EveryInputOfTheListsAndDialogsIsNamedByItsLabel)
{
    // The ledger and the filter object outlive Walk because the lambdas capture them by reference.
    TAssetSet ledger;
    ledger.Open();
    TAssetWhere where;
    const QList<std::function<QWidget *()>> windows {
        [] { return new TMoveListFrm(nullptr); },
        [] { return new TStateListFrm(nullptr); },
        [] { return new TDiscardListFrm(nullptr); },
        [] { return new TRentListFrm(nullptr); },
        [] { return new TRepairListFrm(nullptr); },
        [] { return new TAccidentListFrm(nullptr); },
        [] { return new TAccidentCountFrm(nullptr); },
        [] { return new TRepairStatFrm(nullptr); },
        [&ledger] { return new TAssetStatFrm(&ledger, nullptr); },
        [&where] { return new TAssetFindFrm(&where, nullptr); },
        [&ledger] { return new TFltrDlgFrm(ledger.DataSet(), nullptr); },
        [] { return new TBatchUpdateFrm(nullptr); },
        [] { return new TOperatorsFrm(nullptr); },
        [] { return new TCodeRightEditorFrm(nullptr); },
        [] { return new TFieldEditFrm(nullptr); },
        [] { return new TFrmBackup(nullptr); },
        [] { return new TSqlToolFrm(nullptr); },
        [] { return new TFeedbackFrm(nullptr); },
        [] { return new TLoginFrm(nullptr); },
        [] { return new TDBConfigFrm(nullptr); },
    };
    int inputs = 0;
    const QStringList unnamed = Walk(windows, inputs);
    // This set has fewer inputs, so its floor is lower than the editors'.
    EXPECT_GT(inputs, 30);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u"\n"_s).toStdString();
}

// Instantiates the TEST_P cases above; without an instantiation none of them run.
ZQ_INSTANTIATE_ENGINES(AccessibleNames);
