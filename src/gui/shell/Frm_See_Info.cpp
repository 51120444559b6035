/*
 * Shows one message of the main window's list in a modal reader with its own toolbar. The reader
 * follows the message by id (m_id), not by row, and asks the list model for its row each time,
 * because deleting, refreshing or the editor can move rows. Every display goes through showRow,
 * which selects the row in the main window so its preview pane fills, then copies the preview's
 * sender, time and text into the reader. Read state, deletion and identity checks run through the
 * main window's commands or the message store and then redisplay.
 */
#include "Frm_See_Info.h"

#include "FrmMain.h"
#include "IconSet.h"
#include "ListSmsModel.h"
#include "MainCommands.h"
#include "MessageEditorHook.h"
#include "PreviewPane.h"
#include "Prompt.h"
#include "ShellContext.h"
#include "SoundCues.h"
#include "core/base/SystemSettings.h"
#include "core/shell/OperatorSession.h"
#include "core/store/MessageCodes.h"
#include "core/store/MessageStore.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace MessageCodes;

Frm_See_Info::Frm_See_Info(ShellContext &context, FrmMain &main)
    : QDialog(&main)
    , m_context(context)
    , m_main(main)
{
    setObjectName(QStringLiteral("Frm_See_Info"));
    setWindowTitle(QStringLiteral("查看短信"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("VsTBar"));
    bar->setIconSize(QSize(24, 24));
    layout->addWidget(bar);

    MainCommands *commands = main.commands();
    auto add = [&](const QString &name, const QString &text, const QString &tip, const QIcon &icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    // The two arrows step one row up or down from the message shown.
    connect(add(QStringLiteral("VsN_Up"), QStringLiteral("上一封"), QStringLiteral("上一封短信"),
                style()->standardIcon(QStyle::SP_ArrowUp)),
        &QToolButton::clicked, this, [this] { browse(-1); });
    connect(add(QStringLiteral("VsN_Down"), QStringLiteral("下一封"), QStringLiteral("下一封短信"),
                style()->standardIcon(QStyle::SP_ArrowDown)),
        &QToolButton::clicked, this, [this] { browse(1); });
    bar->addSeparator();
    connect(add(QStringLiteral("VsN_Del_Note"), QStringLiteral("删除短信"), QStringLiteral("删除短信"),
                IconSet::icon(IconSet::ToolDelete)),
        &QToolButton::clicked, this, &Frm_See_Info::deleteMessage);
    connect(add(QStringLiteral("VsN_Restore_Note"), QStringLiteral("回复短信"), QStringLiteral("回复发件人短信息"),
                IconSet::icon(IconSet::ToolReply)),
        &QToolButton::clicked, this, &Frm_See_Info::reply);
    connect(add(QStringLiteral("VsN_ZhFa_Note"), QStringLiteral("转发短信"), QStringLiteral("转发短信息"),
                IconSet::icon(IconSet::ToolForward)),
        &QToolButton::clicked, this, &Frm_See_Info::forward);
    bar->addSeparator();
    connect(add(QStringLiteral("VsN_Call"), QStringLiteral("呼叫"), QStringLiteral("呼叫“发件人”"),
                IconSet::icon(IconSet::ToolCall)),
        &QToolButton::clicked, commands, &MainCommands::callSender);
    connect(add(QStringLiteral("Vs_addTXB"), QStringLiteral("添加入"), QStringLiteral("将“发件人”添加入通信簿"),
                IconSet::icon(IconSet::ToolAddContact)),
        &QToolButton::clicked, commands, &MainCommands::addSenderToContacts);
    connect(add(QStringLiteral("VsN_Degree"), QStringLiteral("检查身份"), QStringLiteral("检查“发件人”身份"),
                IconSet::icon(IconSet::ToolIdentity)),
        &QToolButton::clicked, this, &Frm_See_Info::checkIdentity);
    connect(add(QStringLiteral("VsN_Of_Adress"), QStringLiteral("开户地"), QStringLiteral("检查“发件人”号码开户地"),
                IconSet::icon(IconSet::ToolLocation)),
        &QToolButton::clicked, commands, &MainCommands::senderLocation);
    bar->addSeparator();
    // Closing accepts the dialog rather than rejecting it.
    connect(add(QStringLiteral("VsN_Close"), QStringLiteral("关闭"), QStringLiteral("关闭"),
                style()->standardIcon(QStyle::SP_DialogCloseButton)),
        &QToolButton::clicked, this, &QDialog::accept);

    auto *pane = new QGridLayout;
    pane->addWidget(new QLabel(QStringLiteral("发 件 人："), this), 0, 0);
    m_sender = new QLabel(this);
    m_sender->setObjectName(QStringLiteral("ViewFJr"));
    m_sender->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pane->addWidget(m_sender, 0, 1);
    m_state = new QToolButton(this);
    m_state->setObjectName(QStringLiteral("SMStype"));
    m_state->setToolTip(QStringLiteral("标记状态"));
    m_state->setAutoRaise(true);
    m_stateMenu = new QMenu(m_state);
    const std::pair<int, QString> states[] = { { Unread, QStringLiteral("未读(&R)") },
        { Read, QStringLiteral("已读(&U)") }, { Replied, QStringLiteral("已回复(&L)") } };
    for (const auto &[state, text] : states) {
        QAction *a = m_stateMenu->addAction(IconSet::icon(state), text);
        // state = state copies the structured binding into the lambda, because a structured
        // binding cannot be captured directly before C++20.
        connect(a, &QAction::triggered, this, [this, state = state] { markState(state); });
    }
    m_state->setMenu(m_stateMenu);
    m_state->setPopupMode(QToolButton::InstantPopup);
    // The state button spans both the sender and the time rows.
    pane->addWidget(m_state, 0, 2, 2, 1);
    pane->addWidget(new QLabel(QStringLiteral("接收时间："), this), 1, 0);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("ViewJSSJ"));
    pane->addWidget(m_time, 1, 1);
    pane->setColumnStretch(1, 1);
    layout->addLayout(pane);
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("TextCkDx"));
    m_content->setReadOnly(true);
    layout->addWidget(m_content, 1);
    resize(560, 380);
}

QToolButton *Frm_See_Info::button(const QString &name) const
{
    // Buttons are found by object name, so renaming one in the constructor breaks the enabling in
    // showRow.
    return findChild<QToolButton *>(name);
}

int Frm_See_Info::currentRow() const
{
    // A negative row means the message is no longer in the list; browse then starts from row 0.
    return m_main.listModel()->rowOfId(m_id);
}

void Frm_See_Info::copyPreview()
{
    PreviewPane *preview = m_main.SMSYL();
    m_sender->setText(preview->Label7()->text());
    m_time->setText(preview->Label8()->text());
    m_content->setPlainText(preview->SMStxt()->toPlainText());
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(currentRow());
    // A message no longer in the list gets the Status17 icon; TimedDaily uses icon 7 instead of
    // its own value.
    m_state->setIcon(IconSet::icon(data ? (data->readState == TimedDaily ? 7 : data->readState) : IconSet::Status17));
}

void Frm_See_Info::showRow(int row)
{
    // m_id is set before the preview fills, because copyPreview finds the row data through it.
    m_id = m_main.listModel()->idAt(row);
    m_main.showMessageRow(row);
    copyPreview();
    const int last = m_main.listModel()->rowCount() - 1;
    // With 3 rows, row 0 disables 上一封 and row 2 disables 下一封; a single row disables both.
    button(QStringLiteral("VsN_Up"))->setEnabled(row > 0);
    button(QStringLiteral("VsN_Down"))->setEnabled(row < last);
}

void Frm_See_Info::markReadIfUnread()
{
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(currentRow());
    // Only Unread changes, to Read; a Read or Replied message keeps its state.
    if (data && data->readState == Unread)
        m_main.commands()->applyReadState({ m_id }, Read);
}

void Frm_See_Info::browse(int step)
{
    const int row = currentRow();
    // From a vanished message (row -1) either arrow goes to row 0; from row 4 of 5, step 1 gives
    // 5, which is out of range, so nothing moves.
    const int next = row < 0 ? 0 : row + step;
    if (next < 0 || next >= m_main.listModel()->rowCount())
        return;
    // m_id moves first, so markReadIfUnread marks the message being opened, not the one being
    // left.
    m_id = m_main.listModel()->idAt(next);
    markReadIfUnread();
    showRow(next);
}

void Frm_See_Info::deleteMessage()
{
    if (!m_main.commands()->allowed(Right::Del_Snote_OR))
        return;
    MessageStore store(m_context.db);
    // The mark is made for the Inbox folder and recorded with the operator's name.
    const MessageStore::Changed deleted = store.markDeleted({ m_id }, Inbox, m_context.session->User_Name);
    if (!deleted) {
        m_main.commands()->storeRefused(store);
        return;
    }
    m_sender->clear();
    m_time->clear();
    m_content->clear();
    // The row is taken before the removal; afterwards the same index holds the following message.
    int row = currentRow();
    m_main.removeMessageRows({ m_id });
    m_main.recountFolders();
    m_context.sounds->play(SoundCues::Del, m_context.settings->AUTO_PLAY_WAVE);
    const int rows = m_main.listModel()->rowCount();
    // With the list empty, the preview is cleared and the reader closes.
    if (rows == 0) {
        m_id = 0;
        m_main.showMessageRow(-1);
        accept();
        return;
    }
    // The next message takes the deleted one's place; after the last, the one before it.
    row = qBound(0, row, rows - 1);
    m_id = m_main.listModel()->idAt(row);
    markReadIfUnread();
    showRow(row);
}

void Frm_See_Info::openEditorFor(bool replying)
{
    if (!m_main.commands()->allowed(Right::Send_Snote_OR))
        return;
    MessageEditorHook *editor = m_main.messageEditor();
    if (!editor) {
        m_main.notProvided();
        return;
    }
    const qint64 id = m_id;
    // The reader is hidden while the editor is opened, then shown again.
    hide();
    if (replying)
        editor->openReply({ id });
    else
        editor->openEditor(MessageEditorHook::Mode::Forward, id);
    // Back to the message the editor was opened for, wherever the list has moved it meanwhile.
    const int row = m_main.listModel()->rowOfId(id);
    if (row >= 0)
        showRow(row);
    show();
}

void Frm_See_Info::reply()
{
    openEditorFor(true);
}

void Frm_See_Info::forward()
{
    openEditorFor(false);
}

void Frm_See_Info::markState(int readState)
{
    // The reader is redrawn only when the change was applied, so the state icon never shows a
    // state the store refused.
    if (m_main.commands()->applyReadState({ m_id }, readState))
        copyPreview();
}

void Frm_See_Info::checkIdentity()
{
    const std::optional<FolderRow> data = m_main.listModel()->rowAt(currentRow());
    // Only a sender without a first name is looked up; a named sender is already in the contacts.
    if (!data || !data->firstName.isEmpty())
        return;
    MessageStore store(m_context.db);
    const MessageStore::Changed found = store.identifySenders({ m_id });
    if (!found) {
        m_main.commands()->storeRefused(store);
        return;
    }
    // An empty result means no contact matched, and the row is left as it is.
    if (found->isEmpty()) {
        m_context.prompt->information(this, NotInContacts);
        return;
    }
    // The row is refreshed to show the found name, then found again by id before it is shown.
    m_main.refreshMessageRow(m_id);
    showRow(currentRow());
}
