#pragma once

#include "forms/BaseForms.h"
#include "proj/Backup.h"

#include <functional>

namespace Ui {
class BackupFrm;
}
class QPushButton;

// "备份设置与恢复": the backup plan and folder, a backup of the database
// now ("备份") and a restore from a backup ("恢复").
class TFrmBackup : public TADlgFrm
{
    Q_OBJECT

public:
    explicit TFrmBackup(QWidget *parent = nullptr);
    ~TFrmBackup() override;

    Ui::BackupFrm *ui;
    QPushButton *btnBackup1;
    QPushButton *btnRestore1;

    void SetSettings(const TBackupSettings &settings);
    TBackupSettings Settings() const;
    // Whether a restore went through; the dialog then closes, and the
    // program should start afresh on the restored database.
    bool Restored() const { return m_restored; }

    // "...": the folder picker on the folder of the edit; the folder chosen
    // replaces it, a cancelled picker keeps it.
    void PickFolder();
    // "备份": a save dialog in the folder, then the backup.
    void Backup();
    // "恢复": an open dialog in the folder, the warning, then the restore.
    void Restore();

    // What follows a restore (the program starts again); set by the program.
    static inline std::function<void()> AfterRestore;

private:
    bool m_restored = false;
};

// The menu command "备份与恢复": right 9 first, then the dialog; OK writes the
// plan and the folder (a failed write shows its message and the dialog
// again); after a restore, AfterRestore.
void ShowBackupSettings(QWidget *owner);
