#pragma once

#include "data/RecordSet.h"

// Numbered key-value slots (table keyvalue): each key holds an integer, a
// text, a float and a flag, of which one is in use at a time.
class TKeyValue2 : public TRecordSet
{
public:
    explicit TKeyValue2(TDatabase *db = nullptr);

    TField *KeyIdField;
    TField *VintField;
    TField *VstrField;
    TField *VfloatField;
    TField *VboolField;

    // Makes the key's row current, inserting the row when the key is new.
    void EnsureKey(int key);
    int GetInt(int key);
    QString GetStr(int key);
    bool GetBool(int key);
    bool SetInt(int key, int value);
    bool SetStr(int key, const QString &value);
    bool SetBool(int key, bool value);

    // Whether the online feedback window prompts (key 0).
    bool FeedbackPrompt() { return GetBool(0); }
    void SetFeedbackPrompt(bool on) { SetBool(0, on); }
    // Whether tips of the day are shown (key 1).
    bool DailyTipPrompt() { return GetBool(1); }
    void SetDailyTipPrompt(bool on) { SetBool(1, on); }
    // Where the help menu's "浏览官方网站" goes (key 2, text: a web address).
    QString WebAddress() { return GetStr(2); }
    void SetWebAddress(const QString &address) { SetStr(2, address); }
    // Where "发送电子邮件..." and the online feedback write to (key 3, text:
    // a mail address).
    QString MailAddress() { return GetStr(3); }
    void SetMailAddress(const QString &address) { SetStr(3, address); }
    // The largest file the equipment's documents take, in megabytes (key
    // 124, integer); 0 or none stands for DefaultDocumentLimitMB.
    static constexpr int DocumentLimitKey = 124;
    static constexpr int DefaultDocumentLimitMB = 100;
    int DocumentLimitMB();
    void SetDocumentLimitMB(int megabytes) { SetInt(DocumentLimitKey, megabytes); }

private:
    bool WriteValues(int key, const QString &text, int i, double f, bool b);
    void openCache();
};

extern TKeyValue2 *GKeyValue;
