/*
 * Implements the message editor: text or WAP push content, priority, validity, the flash option
 * and a recipient pane, all kept in a draft object that holds the message and its DataUpdate
 * change flag. The constructor hands the draft a saver and a loader that move long recipient lists
 * to another thread behind a progress window. showDraft copies the draft into the widgets while
 * m_loading is set, so only the operator's edits mark the draft changed. Saving, sending now and
 * scheduling all go through save, which collects the content, fills in names, calls Save_Sort and
 * emits messagesChanged. m_browse holds the message ids that the up, down and delete buttons walk
 * through.
 */
#include "Frm_Edit_Info.h"

#include "Frm_Com_Use.h"
#include "Frm_Timing_Send.h"
#include "RecipientPane.h"
#include "core/base/Placeholders.h"
#include "core/base/SystemSettings.h"
#include "core/compose/DraftTable.h"
#include "core/compose/LengthCounter.h"
#include "core/shell/OperatorSession.h"
#include "core/store/Database.h"
#include "core/store/DbTime.h"
#include "core/store/StoreFailure.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/FolderCommands.h"
#include "gui/shell/FrmJDT.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"
#include "gui/shell/WorkProgress.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace MessageCodes;

namespace {

const QString NoWaitingText = QStringLiteral("抱歉，短信息中没有“未发送”的收件人，请补充。");
const QString SaveChangesText = QStringLiteral("要保存更改的数据吗？");
const QString OpeningText = QStringLiteral("正在打开短信中…………");

// A message's validity is the index into this list; the last entry stands for the maximum
// validity.
const QStringList ValidityCaptions
    = { QStringLiteral("15 分钟"), QStringLiteral("30 分钟"), QStringLiteral("45 分钟"), QStringLiteral("1 小时"),
          QStringLiteral("3 小时"), QStringLiteral("6 小时"), QStringLiteral("9 小时"), QStringLiteral("12 小时"),
          QStringLiteral("1 天"), QStringLiteral("2 天"), QStringLiteral("3 天"), QStringLiteral("4 天"),
          QStringLiteral("5 天"), QStringLiteral("6 天"), QStringLiteral("1 星期"), QStringLiteral("最大有效期") };
// Priority p (1 to 3) uses entry p - 1.
const QStringList PriorityCaptions = { QStringLiteral("&1、“普通优先级”短信"), QStringLiteral("&2、“加急优先级”短信"),
    QStringLiteral("&3、“紧急优先级”短信") };

} // namespace

Frm_Edit_Info::Frm_Edit_Info(ShellContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_draft(context.db)
{
    setObjectName(QStringLiteral("Frm_Edit_Info"));
    // The draft calls back into this window to write and read recipients, so the decision about
    // threads is made here and not in the draft.
    m_draft.setSaver([this](const DraftTable::Save &save, const QList<RecipientList::Row> &rows,
                         const QList<qint64> &removed) { return saveRows(save, rows, removed); });
    m_draft.setLoader([this](qint64 id) { return loadRecipients(id); });
    buildWindow();
    // Runs after buildWindow, because showDraft fills the widgets built there.
    newMessage();
}

DraftTable::Saved Frm_Edit_Info::saveRows(
    const DraftTable::Save &save, const QList<RecipientList::Row> &rows, const QList<qint64> &removed)
{
    // Short lists are written synchronously on the window's own connection. For example, 40 rows
    // plus 3 removed ids stay here if that total is under BackgroundSaveRows.
    if (rows.size() + removed.size() < BackgroundSaveRows)
        return DraftTable(m_context.db).save(save, rows, removed);
    // A long list is written by a connection of its own on another thread, so that the window
    // keeps painting; the progress window holds every other input meanwhile.
    DraftTable::Saved saved;
    // The lambda captures by reference and writes into saved before runOnDatabase returns; the
    // helper opens a connection of its own for the given folder.
    BackgroundWork::runOnDatabase(
        this, QStringLiteral("正在保存短信中…………"), m_context.folder, [&](QSqlDatabase db, const QString &openError) {
            // If that connection could not open, the result carries the open error, so the caller
            // reports it like any other failed save.
            if (db.isOpen())
                saved = DraftTable(db).save(save, rows, removed);
            else
                saved = DraftTable::notSaved(openError);
        });
    return saved;
}

Frm_Edit_Info::~Frm_Edit_Info() = default;

QToolButton *Frm_Edit_Info::toolButton(const QString &name, const QString &text, const QString &tip)
{
    return RecipientPane::textButton(this, name, text, tip);
}

void Frm_Edit_Info::buildWindow()
{
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QToolBar(this);
    m_new = toolButton(QStringLiteral("VsN_New_Note"), QStringLiteral("新建短信"));
    m_saveButton = toolButton(
        QStringLiteral("VsN_Save_Note"), QStringLiteral("保存待发"), QStringLiteral("保存短信息在待发箱中"));
    m_sendNow
        = toolButton(QStringLiteral("VsN_LJF_Note"), QStringLiteral("立即发送"), QStringLiteral("立即发送短信息"));
    m_timing
        = toolButton(QStringLiteral("VsN_Time_Note"), QStringLiteral("定时发送"), QStringLiteral("定时发送短信息"));
    m_up = toolButton(QStringLiteral("VsN_Up"), QStringLiteral("上一封"));
    m_down = toolButton(QStringLiteral("VsN_Down"), QStringLiteral("下一封"));
    m_delete = toolButton(QStringLiteral("VsN_Del_Note"), QStringLiteral("删除短信"));
    m_backCount = toolButton(
        QStringLiteral("VsN_BackCount"), QStringLiteral("回复统计"), QStringLiteral("统计最近时间内短信回复情况"));
    auto *close = toolButton(QStringLiteral("VsN_Close"), QStringLiteral("关闭"));
    for (QToolButton *b : { m_new, m_saveButton, m_sendNow, m_timing, m_up, m_down, m_delete, m_backCount, close })
        tools->addWidget(b);
    layout->addWidget(tools);

    // Options: priority, validity, immediate display.
    auto *options = new QHBoxLayout;
    m_priorityButton = toolButton(QStringLiteral("VsN_Oder"), QStringLiteral("优先权 1"));
    m_priorityButton->setPopupMode(QToolButton::InstantPopup);
    auto *priorityMenu = new QMenu(m_priorityButton);
    priorityMenu->setObjectName(QStringLiteral("lien_menu"));
    m_priorities = new QActionGroup(this);
    for (int p = 1; p <= 3; ++p) {
        QAction *a = priorityMenu->addAction(PriorityCaptions[p - 1]);
        a->setCheckable(true);
        a->setData(p);
        m_priorities->addAction(a);
        // QAction::triggered fires only on the operator's choice, not on setChecked, so
        // showDraft's setPriority call does not mark the draft changed.
        connect(a, &QAction::triggered, this, [this, p] {
            setPriority(p);
            m_draft.DataUpdate = true;
        });
    }
    m_priorityButton->setMenu(priorityMenu);
    m_validityButton = toolButton(QStringLiteral("VsYXQ"), QStringLiteral("有效期"));
    m_validityButton->setPopupMode(QToolButton::InstantPopup);
    auto *validityMenu = new QMenu(m_validityButton);
    validityMenu->setObjectName(QStringLiteral("YXQ_List"));
    m_validities = new QActionGroup(this);
    // Each action's data is its index in ValidityCaptions, the value stored in the draft.
    for (int v = 0; v < ValidityCaptions.size(); ++v) {
        QAction *a = validityMenu->addAction(ValidityCaptions[v]);
        a->setCheckable(true);
        a->setData(v);
        m_validities->addAction(a);
        connect(a, &QAction::triggered, this, [this, v] {
            setValidity(v);
            m_draft.DataUpdate = true;
        });
    }
    m_validityButton->setMenu(validityMenu);
    m_flash = toolButton(QStringLiteral("VsMTsms"), QStringLiteral("免提短信"),
        QStringLiteral("收件人收到短信后直接显示在屏幕上（不保存在手机里）"));
    m_flash->setCheckable(true);
    // toggled also fires when showDraft calls setChecked, which is why the change flag is set only
    // outside loading.
    connect(m_flash, &QToolButton::toggled, this, [this](bool on) {
        m_draft.flash = on;
        if (!m_loading)
            m_draft.DataUpdate = true;
    });
    m_ordinary = toolButton(QStringLiteral("common_SMS"), QStringLiteral("普通短信息"));
    m_wapButton = toolButton(QStringLiteral("SP_SMS"), QStringLiteral("WAP PUSH短信"));
    m_ordinary->setCheckable(true);
    m_wapButton->setCheckable(true);
    // clicked does not fire on setChecked, and setWap itself compares the old value, so clicking
    // the type that is already chosen changes nothing.
    connect(m_ordinary, &QToolButton::clicked, this, [this] { setWap(false); });
    connect(m_wapButton, &QToolButton::clicked, this, [this] { setWap(true); });
    for (QToolButton *b : { m_ordinary, m_wapButton, m_priorityButton, m_validityButton, m_flash })
        options->addWidget(b);
    options->addStretch();
    layout->addLayout(options);

    // Content.
    auto *urlRow = new QHBoxLayout;
    m_urlLabel = new QLabel(QStringLiteral("WAP 网址："), this);
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("WAPurl"));
    urlRow->addWidget(m_urlLabel);
    urlRow->addWidget(m_url);
    layout->addLayout(urlRow);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TextDX"));
    // The filter turns Enter in the text into a space; see eventFilter.
    m_text->installEventFilter(this);
    // A message has no use for tab characters: Tab goes on to the marks and the recipients.
    m_text->setTabChangesFocus(true);
    layout->addWidget(m_text, 1);
    // Both the text and the URL feed the length counter and the change flag.
    connect(m_text, &QPlainTextEdit::textChanged, this, &Frm_Edit_Info::contentEdited);
    connect(m_url, &QLineEdit::textChanged, this, &Frm_Edit_Info::contentEdited);

    auto *marks = new QHBoxLayout;
    auto *myself = toolButton(QStringLiteral("VsN_Myself"), QStringLiteral("自动称呼"),
        QStringLiteral("自动根据不同收件人替换称呼字段内容“属于批处理”"));
    auto *kidney = toolButton(QStringLiteral("VsN_Kidney"), QStringLiteral("个性内容"));
    auto *flashMark = toolButton(QStringLiteral("VsN_Flash"), QStringLiteral("闪烁符号"),
        QStringLiteral("在支持闪烁的手机上，该符号内或之后的文字会闪烁显示"));
    auto *phrases = toolButton(QStringLiteral("VsN_Common_Language"), QStringLiteral("常用短语"));
    connect(myself, &QToolButton::clicked, this, [this] { insertMark(QStringLiteral("#N#")); });
    connect(kidney, &QToolButton::clicked, this, [this] { insertMark(QStringLiteral("#M#")); });
    connect(flashMark, &QToolButton::clicked, this, [this] { insertMark(QStringLiteral("ж")); });
    connect(phrases, &QToolButton::clicked, this, &Frm_Edit_Info::commonPhrases);
    for (QToolButton *b : { myself, kidney, flashMark, phrases })
        marks->addWidget(b);
    marks->addStretch();
    layout->addLayout(marks);

    // Recipients.
    m_recipients = new RecipientPane(
        m_context, m_draft, [this] { return m_text->toPlainText(); }, this);
    // The pane reads the message text through the lambda, so it always sees the live editor
    // content.
    layout->addWidget(m_recipients, 2);

    m_bar = new QStatusBar(this);
    m_bar->setObjectName(QStringLiteral("SBar"));
    m_bar->setSizeGripEnabled(false);
    m_counter = new QLabel(this);
    m_total = new QLabel(this);
    m_bar->addWidget(m_counter, 1);
    m_bar->addWidget(m_total, 2);
    layout->addWidget(m_bar);

    connect(m_new, &QToolButton::clicked, this, &Frm_Edit_Info::newMessage);
    connect(m_saveButton, &QToolButton::clicked, this, &Frm_Edit_Info::saveClicked);
    connect(m_sendNow, &QToolButton::clicked, this, &Frm_Edit_Info::sendNowClicked);
    connect(m_timing, &QToolButton::clicked, this, &Frm_Edit_Info::timingClicked);
    connect(m_up, &QToolButton::clicked, this, &Frm_Edit_Info::upClicked);
    connect(m_down, &QToolButton::clicked, this, &Frm_Edit_Info::downClicked);
    connect(m_delete, &QToolButton::clicked, this, &Frm_Edit_Info::deleteClicked);
    connect(m_backCount, &QToolButton::clicked, this, &Frm_Edit_Info::backCountClicked);
    connect(close, &QToolButton::clicked, this, &Frm_Edit_Info::reject);
    // Recipient changes made in the pane update the totals in the status bar.
    connect(&m_draft.recipients(), &RecipientList::countersChanged, this, &Frm_Edit_Info::updateRecipients);
}

// ---------------------------------------------------------------------------------------------
// Filling

void Frm_Edit_Info::newMessage()
{
    // The browse list is emptied, so up and down are disabled for a new message.
    m_draft.newMessage();
    m_browse.clear();
    setWindowTitle(QStringLiteral("新建短信"));
    showDraft();
}

std::optional<QList<RecipientList::Row>> Frm_Edit_Info::loadRecipients(qint64 id)
{
    const qint64 count = DraftTable(m_context.db).recipientCount(id);
    // Counts first: a list too short for a progress window is read here with no progress callback.
    if (!BackgroundWork::showsProgress(count))
        return DraftTable(m_context.db).recipients(id, {});
    // A long list is read by a connection of its own on another thread, so that the window keeps
    // painting while the bar advances per recipient; 取消 leaves the editor as it was.
    std::optional<QList<RecipientList::Row>> rows;
    QString why;
    const bool completed = BackgroundWork::runOnDatabase(this, OpeningText, m_context.folder, count,
        [&](QSqlDatabase db, const QString &openError, WorkProgress &progress, const CancelFlag *cancel) {
            if (!db.isOpen()) {
                why = openError;
                return;
            }
            rows = DraftTable(db).recipients(
                id, [&progress](qint64 read) { progress.report(read); }, cancel);
            // A null result from a cancelled read shows no message; any other null result is
            // described from the connection's last error.
            if (!rows && !cancel->isSet())
                why = StoreFailure::describe(db.lastError());
        });
    // A cancelled run returns nullopt with no warning; a completed run with an error warns and
    // returns the empty result.
    if (completed && !why.isEmpty())
        m_context.prompt->warning(this, why);
    return completed ? rows : std::nullopt;
}

bool Frm_Edit_Info::openMessage(qint64 id, const QVector<qint64> &browse)
{
    // If the draft cannot load the message, the window, its title and m_browse stay as they were.
    if (!m_draft.Record_Data(id))
        return false;
    m_browse = browse;
    setWindowTitle(m_draft.sentFolderEdit() ? QStringLiteral("已发送短信") : QStringLiteral("编辑短信"));
    showDraft();
    return true;
}

void Frm_Edit_Info::startReply(const QList<qint64> &receivedIds)
{
    newMessage();
    DraftTable table(m_context.db);
    QStringList senders;
    // Each received message's first recipient row holds its sender; ids with no rows add no
    // number.
    for (qint64 id : receivedIds) {
        const QList<RecipientList::Row> rows = table.recipients(id);
        if (!rows.isEmpty())
            senders << rows.first().number;
    }
    m_recipients->addNumbers(senders);
    // Marked as a reply after the numbers go in, with the change flag cleared, so closing without
    // typing asks nothing.
    m_draft.kind = Reply;
    m_draft.DataUpdate = false;
}

void Frm_Edit_Info::startForward(qint64 id)
{
    newMessage();
    const std::optional<DraftTable::Message> m = DraftTable(m_context.db).message(id);
    if (!m)
        return;
    // Only the stored content is taken; the forwarded copy starts with no recipients.
    m_draft.content = MessageContent::fromStored(m->sendInfo);
    m_draft.kind = Forwarded;
    showDraft();
    m_draft.DataUpdate = false;
}

void Frm_Edit_Info::showDraft()
{
    // While set, setPlainText's textChanged and the WAP and flash toggles do not mark the draft
    // changed.
    m_loading = true;
    m_text->setPlainText(m_draft.content.text);
    m_url->setText(m_draft.content.url);
    setWap(m_draft.content.wap);
    setPriority(m_draft.priority);
    setValidity(m_draft.validity);
    m_flash->setChecked(m_draft.flash);
    m_saveButton->setText(m_draft.sentFolderEdit() ? QStringLiteral("保存已发") : QStringLiteral("保存待发"));
    // A message that cannot be edited keeps only browsing, closing and, for sent messages, the
    // reply count.
    const bool editable = m_draft.editable();
    m_saveButton->setEnabled(editable);
    m_timing->setEnabled(editable);
    m_sendNow->setEnabled(editable);
    m_backCount->setEnabled(m_draft.sentFolderEdit());
    // Deleting needs a stored message; a new draft has nothing to delete.
    m_delete->setEnabled(!m_draft.isNew() && editable);
    m_recipients->showColumns(m_draft.recipients().hasReports());
    m_loading = false;
    m_draft.DataUpdate = false;
    updateCounter();
    updateRecipients();
    updateBrowseButtons();
}

void Frm_Edit_Info::setWap(bool wap)
{
    m_ordinary->setChecked(!wap);
    m_wapButton->setChecked(wap);
    m_urlLabel->setVisible(wap);
    m_url->setVisible(wap);
    // Marks the draft changed only when the type really changes and the change comes from the
    // operator.
    if (m_draft.content.wap != wap && !m_loading)
        m_draft.DataUpdate = true;
    m_draft.content.wap = wap;
    // The counter is refreshed because WAP and plain text are counted differently.
    updateCounter();
}

void Frm_Edit_Info::contentEdited()
{
    if (m_loading)
        return;
    m_draft.DataUpdate = true;
    updateCounter();
}

void Frm_Edit_Info::updateCounter()
{
    m_counter->setText(counterText());
}

QString Frm_Edit_Info::counterText() const
{
    // WAP content is counted from the URL and the text together; plain text uses the long-message
    // setting.
    return m_draft.content.wap ? LengthCounter::wapCounter(m_url->text(), m_text->toPlainText())
                               : LengthCounter::textCounter(m_text->toPlainText(), longAsOne());
}

bool Frm_Edit_Info::longAsOne() const
{
    // Without settings, long messages are not counted as one.
    return m_context.settings && m_context.settings->AUTO_LONG_SMS;
}

QString Frm_Edit_Info::recipientsText() const
{
    const RecipientList::Counters c = m_draft.recipients().counters();
    return QStringLiteral("收件人共：%1 (未发送：%2、已发送：%3、发送错误：%4)")
        .arg(c.total())
        .arg(c.waiting)
        .arg(c.sent)
        .arg(c.failed);
}

void Frm_Edit_Info::updateRecipients()
{
    m_total->setText(recipientsText());
}

void Frm_Edit_Info::updateBrowseButtons()
{
    // For example, with browse ids {7, 9, 12} and message 9 open, at is 1 and both buttons are
    // enabled; with 7 open only 下一封 is enabled.
    const qsizetype at = m_draft.isNew() ? -1 : m_browse.indexOf(m_draft.id());
    m_up->setEnabled(at > 0);
    m_down->setEnabled(at >= 0 && at + 1 < m_browse.size());
}

void Frm_Edit_Info::setPriority(int priority)
{
    m_draft.priority = priority;
    m_priorityButton->setText(QStringLiteral("优先权 %1").arg(priority));
    for (QAction *a : m_priorities->actions())
        a->setChecked(a->data().toInt() == priority);
}

void Frm_Edit_Info::setValidity(int validity)
{
    m_draft.validity = validity;
    // A validity outside the list shows the last caption, 最大有效期.
    m_validityButton->setText(ValidityCaptions.value(validity, ValidityCaptions.last()));
    for (QAction *a : m_validities->actions())
        a->setChecked(a->data().toInt() == validity);
}

void Frm_Edit_Info::insertMark(const QString &mark)
{
    m_text->insertPlainText(mark);
    m_text->setFocus();
}

bool Frm_Edit_Info::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Both the main Return key and the keypad Enter count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A message is one line: Enter in the text becomes a space.
        if (watched == m_text && enter) {
            m_text->insertPlainText(QStringLiteral(" "));
            // Returning true swallows the key, so no line break reaches the text.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Recipients

void Frm_Edit_Info::commonPhrases()
{
    // Passing the message text as the target makes a double-clicked phrase go in at the caret.
    Frm_Com_Use(m_context, m_text, this).exec();
}

// ---------------------------------------------------------------------------------------------
// Saving

bool Frm_Edit_Info::takeContent()
{
    m_draft.content.text = m_text->toPlainText();
    QString url = m_url->text();
    // cutSchemePrefix removes the prefix from url in place. The shortened URL is shown and the
    // save stops so the operator sees the change; the text has already been copied into the draft.
    if (m_draft.content.wap && MessageContent::cutSchemePrefix(url)) {
        m_url->setText(url);
        m_context.prompt->information(this, QStringLiteral("“WAP PUSH”短信息 WAP 网址 无需以“http://”开头。"));
        return false;
    }
    m_draft.content.url = url;
    return true;
}

bool Frm_Edit_Info::checkWaiting()
{
    if (m_draft.recipients().hasWaiting())
        return true;
    m_context.prompt->warning(this, NoWaitingText);
    return false;
}

bool Frm_Edit_Info::save(EditorDraft::SendType type, const QDateTime &due, bool daily)
{
    if (!takeContent())
        return false;
    // Names the address book knows are filled in first; only the rest leave their "#N#" blank.
    if (Placeholders::hasName(m_draft.content.text)) {
        // fillNames returns how many recipients still have no name. For example, 2 means two
        // messages will have the "#N#" left blank unless the operator stops here.
        const int unnamed = m_draft.fillNames();
        if (unnamed > 0
            && !m_context.prompt->ask(
                this, QStringLiteral("有 %1 位收件人没有称呼，“#N#”处将留空。\r\n要继续保存吗？").arg(unnamed)))
            return false;
    }
    // A list long enough for saveRows() to write it on another thread gets that thread's
    // progress window; this one is for the saves the window's own connection makes.
    std::unique_ptr<FrmJDT> progress;
    const int rows = m_draft.recipients().count();
    // Only the middle range gets this window: lists too short for progress get none, and lists of
    // BackgroundSaveRows or more get saveRows' own.
    if (BackgroundWork::showsProgress(rows) && rows < BackgroundSaveRows) {
        progress = std::make_unique<FrmJDT>(this);
        progress->start(QStringLiteral("请稍候，正在保存短信息中……"), 0);
    }
    const OperatorSession *s = m_context.session;
    // Without a session the save is recorded with operator 0 and an empty name.
    const EditorDraft::Result result
        = m_draft.Save_Sort(type, due, daily, s ? s->User_ID : 0, s ? s->User_Name : QString());
    // The progress window closes before any message box below can appear.
    progress.reset();
    if (!result.ok) {
        m_context.prompt->information(this, result.error);
        return false;
    }
    emit messagesChanged();
    // After sending now the editor starts a blank message; otherwise it shows the saved draft
    // again, which for example enables 删除短信 now that the message is stored.
    if (type == EditorDraft::SendType::SendNow)
        newMessage();
    else
        showDraft();
    return true;
}

void Frm_Edit_Info::saveClicked()
{
    // A sent message is saved back to the sent folder without the check for waiting recipients.
    if (m_draft.sentFolderEdit()) {
        save(EditorDraft::SendType::KeepSent);
        return;
    }
    if (checkWaiting())
        save(EditorDraft::SendType::KeepPending);
}

void Frm_Edit_Info::sendNowClicked()
{
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, this, Right::Send_Snote_OR) || !checkWaiting())
        return;
    if (!takeContent())
        return;
    // Before anything goes out, what it will cost.
    const int pieces = m_draft.content.wap ? LengthCounter::pieces(
                           LengthCounter::wapBytes(m_draft.content.url, m_draft.content.text), LengthCounter::WapSize)
                                           : LengthCounter::textPieces(m_draft.content.text, longAsOne());
    // Only recipients still waiting are sent, so only they count toward the cost.
    const qint64 waiting = m_draft.recipients().counters().waiting;
    // For example, 2 pieces to 15 waiting recipients asks about 30 messages. When the count is 0
    // the send goes ahead without asking.
    if (pieces > 0
        && !m_context.prompt->ask(this,
            QStringLiteral("每位收件人 %1 条短信，%2 位未发送收件人共 %3 条。确定立即发送吗？")
                .arg(pieces)
                .arg(waiting)
                .arg(pieces * waiting)))
        return;
    save(EditorDraft::SendType::SendNow);
}

void Frm_Edit_Info::timingClicked()
{
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, this, Right::Send_Snote_OR) || !checkWaiting())
        return;
    // choose returns nothing when the operator cancels, and then nothing is saved.
    if (const std::optional<Frm_Timing_Send::Choice> choice = Frm_Timing_Send::choose(*m_context.prompt, this))
        saveScheduled(choice->due, choice->daily);
}

// A scheduled message is stored as pending with its due time and daily flag.
bool Frm_Edit_Info::saveScheduled(const QDateTime &due, bool daily)
{
    return save(EditorDraft::SendType::KeepPending, due, daily);
}

bool Frm_Edit_Info::saveForClose()
{
    // Closing and browsing never send; they keep the message in the folder it belongs to.
    if (m_draft.sentFolderEdit())
        return save(EditorDraft::SendType::KeepSent);
    return save(EditorDraft::SendType::KeepPending);
}

void Frm_Edit_Info::reject()
{
    // Text made only of spaces counts as no text.
    const bool hasText = !m_text->toPlainText().trimmed().isEmpty();
    if (m_draft.isNew() && hasText && m_draft.recipients().count() > 0) {
        // Answering no closes without saving; answering yes closes only if the save succeeds.
        if (m_context.prompt->ask(this, QStringLiteral("要添加这则短信息吗？")) && !saveForClose())
            return; // the save failed its checks: stay open with the changes
    } else if (m_draft.DataUpdate && m_draft.editable() && !(m_draft.isNew() && m_draft.recipients().count() == 0)) {
        // (A new message without recipients has nothing a save could keep.)
        if (m_context.prompt->ask(this, SaveChangesText) && !saveForClose())
            return;
    }
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------
// Browsing and deleting

bool Frm_Edit_Info::moveTo(int offset)
{
    // A message not in the browse list, such as a new one, cannot move.
    const qsizetype at = m_browse.indexOf(m_draft.id());
    const qsizetype target = at + offset;
    if (at < 0 || target < 0 || target >= m_browse.size())
        return false;
    return openMessage(m_browse[target], m_browse);
}

void Frm_Edit_Info::upClicked()
{
    // Here a confirmed save keeps the same message open; the operator presses 上一封 again to move.
    if (m_draft.DataUpdate && m_draft.editable()
        && m_context.prompt->ask(this, QStringLiteral("本信息已改动，要保存更改的数据吗？"))) {
        saveForClose(); // saves and stays on the message
        return;
    }
    moveTo(-1);
}

void Frm_Edit_Info::downClicked()
{
    // Answering no moves on without saving; a save that succeeds moves on after saving.
    if (m_draft.DataUpdate && m_draft.editable() && m_context.prompt->ask(this, SaveChangesText) && !saveForClose())
        return;
    moveTo(1);
}

void Frm_Edit_Info::deleteClicked()
{
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, this, Right::Del_Snote_OR))
        return;
    // A new or read-only message has nothing this button may delete.
    if (m_draft.isNew() || !m_draft.editable())
        return;
    // The editor's own message, never whatever the main list has selected, and only while it is
    // still where it was opened: the scheduler or the dispatcher may have moved it meanwhile, and a
    // message deleted from the queue could never be filed as sent.
    const qint64 id = m_draft.id();
    MessageStore store(m_context.db);
    // Passing the draft's folder limits the change to the message where it was opened; the
    // operator's name goes with it.
    const MessageStore::Changed deleted = store.markDeleted({ id }, m_draft.folder(), m_context.session->User_Name);
    // No result at all means the SQL itself failed.
    if (!deleted) {
        m_context.prompt->warning(this,
            FolderCommands::refusedText(StoreFailure::describe(store.lastSqlError()), FolderCommands::NotDeleted));
        return;
    }
    // An empty result means no row matched, because the message had already left its folder.
    if (deleted->isEmpty()) {
        if (m_context.sounds)
            m_context.sounds->play(SoundCues::Muff, m_context.settings && m_context.settings->AUTO_PLAY_WAVE);
        m_context.prompt->warning(this, FolderCommands::LeftFolder);
        return;
    }
    if (m_context.sounds)
        m_context.sounds->play(SoundCues::Del, m_context.settings && m_context.settings->AUTO_PLAY_WAVE);
    emit messagesChanged();
    // The position is taken before removal so the next message can be opened at the same position.
    const qsizetype at = m_browse.indexOf(id);
    m_browse.removeAll(id);
    // A message opened from outside the browse list, or the last one in it, closes the editor
    // after deletion.
    if (m_browse.isEmpty() || at < 0) {
        QDialog::reject();
        return;
    }
    // For example, deleting 12 from {7, 9, 12} leaves {7, 9}; min(2, 1) = 1 opens 9.
    openMessage(m_browse[std::min(at, m_browse.size() - 1)], m_browse);
}

void Frm_Edit_Info::backCountClicked()
{
    // Reply statistics apply only to a sent message that has recipients.
    if (!m_draft.sentFolderEdit() || m_draft.recipients().count() == 0)
        return;
    m_recipients->showReplyColumns();
    DraftTable table(m_context.db);
    RecipientList &list = m_draft.recipients();
    int replied = 0;
    for (int r = 0; r < list.count(); ++r) {
        const RecipientList::Row &row = list.at(r);
        // Only rows that were sent and have a send time can be matched with a later reply.
        if (row.state != RecipientList::Sent || row.sendTime.isEmpty())
            continue;
        // The reply found is stored on the row through its pair's first and second values, which
        // fill the reply columns shown above.
        if (const auto reply = table.firstReplyAfter(row.number, row.sendTime)) {
            list.setReply(r, reply->first, reply->second);
            ++replied;
        }
    }
    // Every row without a reply, including rows never sent, counts as not replied. For example, 10
    // rows with 3 replies report 3 and 7.
    m_context.prompt->information(
        this, QStringLiteral("已回复收件人：%1\r\n未回复收件人：%2").arg(replied).arg(list.count() - replied));
}
