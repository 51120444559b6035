#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One row of BeiWang_Info: a business affair in the operator's diary, with its optional on-screen
// reminder and its optional notice by message.
struct Memo
{
    qint64 id = 0; // 0 until saved
    QString subject; // Thing_Main
    QString subjectType; // Thing_Main_Sort
    QString linker; // Linker
    QString linkerId; // Linker_ID; empty when no contact was chosen
    QString priority; // Oder_JB
    QDateTime start; // Start_Time
    QDateTime end; // End_Time
    QString duration; // Standing_Time, hours with two decimals
    bool remind = false; // Wake_Time_OR
    int remindLead = 0; // Wake_Time
    QString details; // Thing_Matter
    bool notice = false; // Snote_Inform_OR
    int noticeLead = 0; // Inform_Time
    QString noticeNumber; // Inform_Number
    QString noticeText; // Inform_Matter
    bool noticeSent = false; // Snote_Label
};

Q_DECLARE_METATYPE(Memo)
