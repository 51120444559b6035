#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
struct FolderRow;

// SMSYL: the preview under the message list: the party (Label7) and time (Label8) with their
// captions, the read-only content box SMStxt and the state button SMStype, whose click opens the
// "标记状态为(&M)" menu.
class PreviewPane final : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // Captions of a folder; the deleted folder follows the type of the shown row (0: none yet).
    void setCaptions(int folder, int rowType = 0);
    // Shows a row; `afterLoad` is the first row right after a load, otherwise the user chose it.
    void showRow(int folder, const FolderRow &row, int rowIcon, bool afterLoad);
    void clear();
    void clearContent();
    void setStateMenu(QMenu *menu);

    QLabel *Label7() const { return m_party; }
    QLabel *Label8() const { return m_time; }
    QPlainTextEdit *SMStxt() const { return m_content; }
    QToolButton *SMStype() const { return m_state; }

private:
    QLabel *m_partyCaption;
    QLabel *m_party;
    QLabel *m_timeCaption;
    QLabel *m_time;
    QPlainTextEdit *m_content;
    QToolButton *m_state;
};
