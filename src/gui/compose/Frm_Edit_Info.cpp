#include "Frm_Edit_Info.h"

#include "Frm_Com_Use.h"
#include "Frm_Timing_Send.h"
#include "Frm_link.h"
#include "RecipientSortModel.h"
#include "core/base/PrintGrid.h"
#include "core/base/SystemSettings.h"
#include "core/compose/DraftTable.h"
#include "core/compose/LengthCounter.h"
#include "core/shell/OperatorSession.h"
#include "core/store/Database.h"
#include "core/store/DbTime.h"
#include "gui/shell/BackgroundWork.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/DigitsValidator.h"
#include "gui/shell/FrmJDT.h"
#include "gui/shell/NumbersHook.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace MessageCodes;

namespace {

const QString NotProvidedText = QStringLiteral("该功能尚未提供");
const QString NoWaitingText = QStringLiteral("抱歉，短信息中没有“未发送”的收件人，请补充。");
const QString SaveChangesText = QStringLiteral("要保存更改的数据吗？");
constexpr int ProgressAbove = 100;

const QStringList ValidityCaptions
    = { QStringLiteral("15 分钟"), QStringLiteral("30 分钟"), QStringLiteral("45 分钟"), QStringLiteral("1 小时"),
          QStringLiteral("3 小时"), QStringLiteral("6 小时"), QStringLiteral("9 小时"), QStringLiteral("12 小时"),
          QStringLiteral("1 天"), QStringLiteral("2 天"), QStringLiteral("3 天"), QStringLiteral("4 天"),
          QStringLiteral("5 天"), QStringLiteral("6 天"), QStringLiteral("1 星期"), QStringLiteral("最大有效期") };
const QStringList PriorityCaptions = { QStringLiteral("&1、“普通优先级”短信"), QStringLiteral("&2、“加急优先级”短信"),
    QStringLiteral("&3、“紧急优先级”短信") };

} // namespace

Frm_Edit_Info::Frm_Edit_Info(ShellContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_draft(context.db)
{
    setObjectName(QStringLiteral("Frm_Edit_Info"));
    m_draft.setSaver([this](const DraftTable::Save &save, const QList<RecipientList::Row> &rows,
                         const QList<qint64> &removed) { return saveRows(save, rows, removed); });
    buildWindow();
    newMessage();
}

DraftTable::Saved Frm_Edit_Info::saveRows(
    const DraftTable::Save &save, const QList<RecipientList::Row> &rows, const QList<qint64> &removed)
{
    if (rows.size() + removed.size() < BackgroundSaveRows)
        return DraftTable(m_context.db).save(save, rows, removed);
    // A long list is written by a connection of its own on another thread, so that the window
    // keeps painting; the progress window holds every other input meanwhile.
    static std::atomic_int serial { 0 };
    const QString connection = QStringLiteral("editor-save-%1").arg(++serial);
    const AppFolder folder = m_context.folder;
    DraftTable::Saved saved;
    BackgroundWork::run(
        this, QStringLiteral("正在保存短信中…………"),
        [&](const CancelFlag *) {
            {
                QString error;
                QSqlDatabase db = Database::openConfigured(folder, &error, connection, Database::Role::Worker);
                if (db.isOpen())
                    saved = DraftTable(db).save(save, rows, removed);
                else
                    saved.error = error;
            }
            Database::close(connection);
        },
        BackgroundWork::Cancel::NotOffered);
    return saved;
}

Frm_Edit_Info::~Frm_Edit_Info() = default;

QToolButton *Frm_Edit_Info::toolButton(const QString &name, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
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
    connect(m_flash, &QToolButton::toggled, this, [this](bool on) {
        m_draft.flash = on;
        if (!m_loading)
            m_draft.DataUpdate = true;
    });
    m_ordinary = toolButton(QStringLiteral("common_SMS"), QStringLiteral("普通短信息"));
    m_wapButton = toolButton(QStringLiteral("SP_SMS"), QStringLiteral("WAP PUSH短信"));
    m_ordinary->setCheckable(true);
    m_wapButton->setCheckable(true);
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
    m_text->installEventFilter(this);
    layout->addWidget(m_text, 1);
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
    auto *numberRow = new QHBoxLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("SMScode"));
    m_code->setValidator(new DigitsValidator(m_code));
    m_add = toolButton(QStringLiteral("ComADD"), QStringLiteral("添加"));
    m_add->setEnabled(false);
    auto *del = toolButton(QStringLiteral("ComDel"), QStringLiteral("删除"));
    auto *addRecipients = toolButton(QStringLiteral("ADDrecipients"), QStringLiteral("添加收件人(&N)"));
    auto *book
        = toolButton(QStringLiteral("VsN_Link_Data"), QStringLiteral("通信簿"), QStringLiteral("导入联系人资料"));
    auto *generate = toolButton(QStringLiteral("VsN_Create_Number"), QStringLiteral("批量生成"));
    auto *filter = toolButton(QStringLiteral("VsN_Leach_Data"), QStringLiteral("筛选过滤"));
    auto *location = toolButton(QStringLiteral("VsN_Of_Adress"), QStringLiteral("开户地"));
    auto *inOut = toolButton(QStringLiteral("VsN_In_Data"), QStringLiteral("导入/出"));
    auto *print = toolButton(QStringLiteral("VsN_Print_data"), QStringLiteral("打印"));
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_add->setEnabled(!t.isEmpty());
        m_code->setStyleSheet(t.size() == 11 ? QStringLiteral("color: blue") : QString());
    });
    connect(m_code, &QLineEdit::returnPressed, this, &Frm_Edit_Info::ComADD_Click);
    connect(m_add, &QToolButton::clicked, this, &Frm_Edit_Info::ComADD_Click);
    connect(del, &QToolButton::clicked, this, &Frm_Edit_Info::removeSelected);
    connect(book, &QToolButton::clicked, this, &Frm_Edit_Info::pickFromAddressBook);
    connect(addRecipients, &QToolButton::clicked, this, &Frm_Edit_Info::addRecipient);
    connect(generate, &QToolButton::clicked, this, &Frm_Edit_Info::generateNumbers);
    connect(filter, &QToolButton::clicked, this, &Frm_Edit_Info::filterNumbers);
    connect(location, &QToolButton::clicked, this, &Frm_Edit_Info::locateNumber);
    m_needRows = { filter, print };
    connect(print, &QToolButton::clicked, this, &Frm_Edit_Info::printList);
    numberRow->addWidget(m_code);
    for (QToolButton *b : { m_add, del, addRecipients, book, generate, filter, location, inOut, print })
        numberRow->addWidget(b);
    layout->addLayout(numberRow);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_sorted = new RecipientSortModel(this);
    m_sorted->setSourceModel(&m_draft.recipients());
    m_list->setModel(m_sorted);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(-1, Qt::AscendingOrder);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Delivery reports read best beside the send time.
    m_list->horizontalHeader()->moveSection(RecipientList::Report, RecipientList::Personal);
    m_list->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QTableView::doubleClicked, this, &Frm_Edit_Info::changeRecipient);
    layout->addWidget(m_list, 2);

    // The list's menu; the import/export part is also the button's menu.
    auto *files = new QMenu(QStringLiteral("导入/导出"), this);
    QMenu *in = files->addMenu(QStringLiteral("导入(&I) "));
    connect(in->addAction(QStringLiteral("Excel 文件(&E)...")), &QAction::triggered, this, &Frm_Edit_Info::importXlsx);
    connect(
        in->addAction(QStringLiteral("TXT 文本文件(&T)...")), &QAction::triggered, this, &Frm_Edit_Info::importText);
    QMenu *out = files->addMenu(QStringLiteral("导出(&O) "));
    connect(out->addAction(QStringLiteral("Excel 文件(&E)...")), &QAction::triggered, this, &Frm_Edit_Info::exportXlsx);
    connect(
        out->addAction(QStringLiteral("TXT 文本文件(&T)...")), &QAction::triggered, this, &Frm_Edit_Info::exportText);
    inOut->setMenu(files);
    inOut->setPopupMode(QToolButton::InstantPopup);

    m_listMenu = new QMenu(this);
    connect(m_listMenu->addAction(QStringLiteral("添加收件人(&N)...")), &QAction::triggered, this,
        &Frm_Edit_Info::addRecipient);
    connect(m_listMenu->addAction(QStringLiteral("编辑收件人(&E)...")), &QAction::triggered, this,
        &Frm_Edit_Info::changeRecipient);
    connect(m_listMenu->addAction(QStringLiteral("删除收件人(&D)")), &QAction::triggered, this,
        &Frm_Edit_Info::removeSelected);
    m_listMenu->addSeparator();
    connect(m_listMenu->addAction(QStringLiteral("通信簿(&T)...")), &QAction::triggered, this,
        &Frm_Edit_Info::pickFromAddressBook);
    connect(m_listMenu->addAction(QStringLiteral("批量生成号码(&U)...")), &QAction::triggered, this,
        &Frm_Edit_Info::generateNumbers);
    connect(m_listMenu->addAction(QStringLiteral("筛选过滤号码(&F)...")), &QAction::triggered, this,
        &Frm_Edit_Info::filterNumbers);
    m_listMenu->addSeparator();
    m_listMenu->addMenu(files);
    connect(m_listMenu->addAction(QStringLiteral("打印(&P)...")), &QAction::triggered, this, &Frm_Edit_Info::printList);
    m_listMenu->addSeparator();
    connect(m_listMenu->addAction(QStringLiteral("检查“发件人”号码开户地(&K)...")), &QAction::triggered, this,
        &Frm_Edit_Info::locateNumber);
    m_listMenu->addSeparator();
    QAction *unsent = m_listMenu->addAction(QStringLiteral("设置为未发(&W)"));
    unsent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(unsent, &QAction::triggered, this, [this] { setSelectedState(RecipientList::Waiting); });
    connect(m_listMenu->addAction(QStringLiteral("设置为已发(&L)")), &QAction::triggered, this,
        [this] { setSelectedState(RecipientList::Sent); });
    m_listMenu->addSeparator();
    QAction *all = m_listMenu->addAction(QStringLiteral("全部选定(&A)"));
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(all, &QAction::triggered, m_list, &QTableView::selectAll);
    QAction *invert = m_listMenu->addAction(QStringLiteral("反向选定(&I)"));
    invert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(invert, &QAction::triggered, this, [this] {
        QItemSelectionModel *s = m_list->selectionModel();
        const QItemSelection whole(
            m_sorted->index(0, 0), m_sorted->index(m_sorted->rowCount() - 1, m_sorted->columnCount() - 1));
        s->select(whole, QItemSelectionModel::Toggle);
    });
    for (QAction *a : { unsent, all, invert }) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(a);
    }
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { m_listMenu->popup(m_list->viewport()->mapToGlobal(at)); });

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
    connect(&m_draft.recipients(), &RecipientList::countersChanged, this, &Frm_Edit_Info::updateRecipients);
}

// ---------------------------------------------------------------------------------------------
// Filling

void Frm_Edit_Info::newMessage()
{
    m_draft.newMessage();
    m_browse.clear();
    setWindowTitle(QStringLiteral("新建短信"));
    showDraft();
}

bool Frm_Edit_Info::openMessage(qint64 id, const QVector<qint64> &browse)
{
    std::unique_ptr<FrmJDT> progress;
    if (DraftTable(m_context.db).recipientCount(id) > ProgressAbove) {
        progress = std::make_unique<FrmJDT>(this);
        progress->start(QStringLiteral("请稍候，正在打开短信息中……"), 0);
    }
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
    for (qint64 id : receivedIds) {
        const QList<RecipientList::Row> senders = table.recipients(id);
        if (senders.isEmpty())
            continue;
        m_code->setText(senders.first().number);
        ComADD_Click();
    }
    m_code->clear();
    m_draft.kind = Reply;
    m_draft.DataUpdate = false;
}

void Frm_Edit_Info::startForward(qint64 id)
{
    newMessage();
    const std::optional<DraftTable::Message> m = DraftTable(m_context.db).message(id);
    if (!m)
        return;
    m_draft.content = MessageContent::fromStored(m->sendInfo);
    m_draft.kind = Forwarded;
    showDraft();
    m_draft.DataUpdate = false;
}

void Frm_Edit_Info::showDraft()
{
    m_loading = true;
    m_text->setPlainText(m_draft.content.text);
    m_url->setText(m_draft.content.url);
    setWap(m_draft.content.wap);
    setPriority(m_draft.priority);
    setValidity(m_draft.validity);
    m_flash->setChecked(m_draft.flash);
    m_saveButton->setText(m_draft.sentFolderEdit() ? QStringLiteral("保存已发") : QStringLiteral("保存待发"));
    const bool editable = m_draft.editable();
    m_saveButton->setEnabled(editable);
    m_timing->setEnabled(editable);
    m_sendNow->setEnabled(editable);
    m_backCount->setEnabled(m_draft.sentFolderEdit());
    m_delete->setEnabled(!m_draft.isNew() && editable);
    m_list->setColumnHidden(RecipientList::ReplyTime, true);
    m_list->setColumnHidden(RecipientList::ReplyText, true);
    m_list->setColumnHidden(RecipientList::Report, !m_draft.recipients().hasReports());
    if (!m_list->isColumnHidden(RecipientList::Report))
        m_list->resizeColumnToContents(RecipientList::Report);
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
    if (m_draft.content.wap != wap && !m_loading)
        m_draft.DataUpdate = true;
    m_draft.content.wap = wap;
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
    return m_draft.content.wap ? LengthCounter::wapCounter(m_url->text(), m_text->toPlainText())
                               : LengthCounter::textCounter(m_text->toPlainText(), longAsOne());
}

bool Frm_Edit_Info::longAsOne() const
{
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
    for (QToolButton *b : std::as_const(m_needRows))
        b->setEnabled(m_draft.recipients().count() > 0);
}

void Frm_Edit_Info::updateBrowseButtons()
{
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
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A message is one line: Enter in the text becomes a space.
        if (watched == m_text && enter) {
            m_text->insertPlainText(QStringLiteral(" "));
            return true;
        }
        if (watched == m_list && key->key() == Qt::Key_Delete) {
            removeSelected();
            return true;
        }
        if (watched == m_list && enter) {
            changeRecipient();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Recipients

void Frm_Edit_Info::ComADD_Click()
{
    const QString number = m_code->text().trimmed();
    const QString name = number.isEmpty() ? QString() : DraftTable(m_context.db).contactName(number);
    switch (m_draft.recipients().addTyped(number, name)) {
    case RecipientList::AddResult::Empty:
        m_context.prompt->information(this, QStringLiteral("号码不可为空！"));
        return;
    case RecipientList::AddResult::Duplicate:
        m_context.prompt->information(this, QStringLiteral("联系号码有重复！"));
        return;
    case RecipientList::AddResult::Added:
        break;
    }
    m_draft.DataUpdate = true;
    m_code->selectAll();
}

void Frm_Edit_Info::addRecipient()
{
    Frm_link dialog(m_context, m_draft.recipients(), m_list, this);
    connect(&dialog, &Frm_link::recipientsChanged, this, [this] { m_draft.DataUpdate = true; });
    dialog.startAdd();
    dialog.exec();
}

void Frm_Edit_Info::changeRecipient()
{
    Frm_link dialog(m_context, m_draft.recipients(), m_list, this);
    connect(&dialog, &Frm_link::recipientsChanged, this, [this] { m_draft.DataUpdate = true; });
    if (dialog.startChange())
        dialog.exec();
}

void Frm_Edit_Info::commonPhrases()
{
    Frm_Com_Use(m_context, m_text, this).exec();
}

void Frm_Edit_Info::generateNumbers()
{
    if (!m_context.numbers) {
        notProvided();
        return;
    }
    const int before = m_draft.recipients().count();
    m_context.numbers->generateNumbers(this, m_draft.recipients());
    if (m_draft.recipients().count() != before)
        m_draft.DataUpdate = true;
}

void Frm_Edit_Info::filterNumbers()
{
    if (!m_context.numbers) {
        notProvided();
        return;
    }
    const int before = m_draft.recipients().count();
    m_context.numbers->filterNumbers(this, m_draft.recipients());
    if (m_draft.recipients().count() != before)
        m_draft.DataUpdate = true;
}

void Frm_Edit_Info::locateNumber()
{
    if (!m_context.numbers) {
        notProvided();
        return;
    }
    // The number typed in the box, else the selected recipient's.
    QString number = m_code->text().trimmed();
    const QList<int> rows = selectedRows();
    if (number.isEmpty() && !rows.isEmpty())
        number = m_draft.recipients().at(rows.first()).number;
    m_context.numbers->locateNumber(this, number);
}

void Frm_Edit_Info::pickFromAddressBook()
{
    if (!m_context.contacts) {
        notProvided();
        return;
    }
    const int before = m_draft.recipients().count();
    m_context.contacts->pickRecipients(this, m_draft.recipients());
    if (m_draft.recipients().count() != before)
        m_draft.DataUpdate = true;
}

QList<int> Frm_Edit_Info::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.append(m_sorted->mapToSource(index).row());
    return rows;
}

void Frm_Edit_Info::removeSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    m_draft.recipients().remove(rows);
    m_draft.DataUpdate = true;
}

void Frm_Edit_Info::setSelectedState(int state)
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    m_draft.recipients().setState(rows, RecipientList::State(state));
    m_draft.DataUpdate = true;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool Frm_Edit_Info::takeContent()
{
    m_draft.content.text = m_text->toPlainText();
    QString url = m_url->text();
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
    std::unique_ptr<FrmJDT> progress;
    if (m_draft.recipients().count() > ProgressAbove) {
        progress = std::make_unique<FrmJDT>(this);
        progress->start(QStringLiteral("请稍候，正在保存短信息中……"), 0);
    }
    const OperatorSession *s = m_context.session;
    const EditorDraft::Result result
        = m_draft.Save_Sort(type, due, daily, s ? s->User_ID : 0, s ? s->User_Name : QString());
    progress.reset();
    if (!result.ok) {
        m_context.prompt->information(this, result.error);
        return false;
    }
    emit messagesChanged();
    if (type == EditorDraft::SendType::SendNow)
        newMessage();
    else
        showDraft();
    return true;
}

void Frm_Edit_Info::saveClicked()
{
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
    const int pieces = m_draft.content.wap
        ? LengthCounter::pieces(
            LengthCounter::wapBytes(m_draft.content.url, m_draft.content.text), LengthCounter::WapSize)
        : LengthCounter::textPieces(m_draft.content.text, longAsOne());
    const qint64 waiting = m_draft.recipients().counters().waiting;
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
    if (const std::optional<Frm_Timing_Send::Choice> choice = Frm_Timing_Send::choose(*m_context.prompt, this))
        saveScheduled(choice->due, choice->daily);
}

bool Frm_Edit_Info::saveScheduled(const QDateTime &due, bool daily)
{
    return save(EditorDraft::SendType::KeepPending, due, daily);
}

bool Frm_Edit_Info::saveForClose()
{
    if (m_draft.sentFolderEdit())
        return save(EditorDraft::SendType::KeepSent);
    return save(EditorDraft::SendType::KeepPending);
}

void Frm_Edit_Info::reject()
{
    const bool hasText = !m_text->toPlainText().trimmed().isEmpty();
    if (m_draft.isNew() && hasText && m_draft.recipients().count() > 0) {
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
    const qsizetype at = m_browse.indexOf(m_draft.id());
    const qsizetype target = at + offset;
    if (at < 0 || target < 0 || target >= m_browse.size())
        return false;
    return openMessage(m_browse[target], m_browse);
}

void Frm_Edit_Info::upClicked()
{
    if (m_draft.DataUpdate && m_draft.editable()
        && m_context.prompt->ask(this, QStringLiteral("本信息已改动，要保存更改的数据吗？"))) {
        saveForClose(); // saves and stays on the message
        return;
    }
    moveTo(-1);
}

void Frm_Edit_Info::downClicked()
{
    if (m_draft.DataUpdate && m_draft.editable() && m_context.prompt->ask(this, SaveChangesText) && !saveForClose())
        return;
    moveTo(1);
}

void Frm_Edit_Info::deleteClicked()
{
    if (!RightCheck::allowed(*m_context.session, *m_context.prompt, this, Right::Del_Snote_OR))
        return;
    if (m_draft.isNew() || !m_draft.editable())
        return;
    // The editor's own message, never whatever the main list has selected.
    const qint64 id = m_draft.id();
    MessageStore store(m_context.db);
    if (!store.markDeleted(id, m_context.session->User_Name)) {
        m_context.prompt->error(this, store.lastError());
        return;
    }
    if (m_context.sounds)
        m_context.sounds->play(SoundCues::Del, m_context.settings && m_context.settings->AUTO_PLAY_WAVE);
    emit messagesChanged();
    const qsizetype at = m_browse.indexOf(id);
    m_browse.removeAll(id);
    if (m_browse.isEmpty() || at < 0) {
        QDialog::reject();
        return;
    }
    openMessage(m_browse[std::min(at, m_browse.size() - 1)], m_browse);
}

void Frm_Edit_Info::backCountClicked()
{
    if (!m_draft.sentFolderEdit() || m_draft.recipients().count() == 0)
        return;
    m_list->setColumnHidden(RecipientList::ReplyTime, false);
    m_list->setColumnHidden(RecipientList::ReplyText, false);
    DraftTable table(m_context.db);
    RecipientList &list = m_draft.recipients();
    int replied = 0;
    for (int r = 0; r < list.count(); ++r) {
        const RecipientList::Row &row = list.at(r);
        if (row.state != RecipientList::Sent || row.sendTime.isEmpty())
            continue;
        if (const auto reply = table.firstReplyAfter(row.number, row.sendTime)) {
            list.setReply(r, reply->first, reply->second);
            ++replied;
        }
    }
    m_context.prompt->information(
        this, QStringLiteral("已回复收件人：%1\r\n未回复收件人：%2").arg(replied).arg(list.count() - replied));
}

void Frm_Edit_Info::notProvided()
{
    m_context.prompt->information(this, NotProvidedText);
}

// ---------------------------------------------------------------------------------------------
// Files and printing

void Frm_Edit_Info::importFile(bool xlsx)
{
    const QString file = m_context.prompt->openFile(this, QStringLiteral("导入收件人"), QString(),
        xlsx ? QStringLiteral("Excel 文件 (*.xlsx)") : QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    RecipientFiles::Import result;
    if (!BackgroundWork::run(this, QStringLiteral("请稍候，正在导入资料中……"), [&](const CancelFlag *cancel) {
            result = xlsx ? RecipientFiles::readXlsx(file, cancel) : RecipientFiles::readText(file, cancel);
        }))
        return;
    if (!result.error.isEmpty()) {
        m_context.prompt->warning(this, result.error);
        return;
    }
    const int added = m_draft.recipients().append(result.rows);
    if (added > 0)
        m_draft.DataUpdate = true;
    QString text = QStringLiteral("成功从 “%1”导入资料").arg(file);
    text += QStringLiteral("\r\n导入号码：%1 个").arg(added);
    if (result.skipped > 0)
        text += QStringLiteral("，跳过不是号码的行：%1 行").arg(result.skipped);
    m_context.prompt->message(this, text, Prompt::Icon::Information, QStringLiteral("导入成功"));
}

void Frm_Edit_Info::exportFile(bool xlsx)
{
    if (m_draft.recipients().count() == 0) {
        m_context.prompt->message(
            this, QStringLiteral("收件人不得为空！"), Prompt::Icon::Information, QStringLiteral("无导出资料"));
        return;
    }
    const QString file = m_context.prompt->saveFile(this, QStringLiteral("导出收件人"), QString(),
        xlsx ? QStringLiteral("Excel 文件 (*.xlsx)") : QStringLiteral("文本文件 (*.txt)"));
    if (file.isEmpty())
        return;
    const QString content = m_text->toPlainText();
    const QList<RecipientList::Row> rows = m_draft.recipients().rows();
    QString error;
    if (!BackgroundWork::run(this, QStringLiteral("正在导出EXCEL中…………"), [&](const CancelFlag *cancel) {
            error = xlsx ? RecipientFiles::writeXlsx(file, content, rows, cancel)
                         : RecipientFiles::writeText(file, content, rows, cancel);
        }))
        return;
    if (!error.isEmpty()) {
        m_context.prompt->warning(this, error);
        return;
    }
    m_context.prompt->message(
        this, QStringLiteral("成功导出到 “%1”").arg(file), Prompt::Icon::Information, QStringLiteral("导出成功"));
}

void Frm_Edit_Info::importText()
{
    importFile(false);
}

void Frm_Edit_Info::importXlsx()
{
    importFile(true);
}

void Frm_Edit_Info::exportText()
{
    exportFile(false);
}

void Frm_Edit_Info::exportXlsx()
{
    exportFile(true);
}

void Frm_Edit_Info::printList()
{
    const RecipientList &list = m_draft.recipients();
    if (list.count() == 0)
        return;
    PrintGrid grid;
    grid.setSize(5, 1);
    for (int c = 0; c < 5; ++c) {
        grid.setText(0, c, list.headerData(c, Qt::Horizontal).toString());
        grid.setColumnWidth(c, c == RecipientList::Personal ? 3600 : 1800);
    }
    for (const RecipientList::Row &r : list.rows())
        grid.appendRow({ r.name, r.number, RecipientList::stateText(r.state), r.sendTime, r.personal });
    PrintPreview preview;
    preview.newJob();
    preview.setGrid(grid);
    preview.setTitle(QStringLiteral("短信息群发广告"));
    preview.setBodyFont();
    const OperatorSession *s = m_context.session;
    preview.setHeader(PrintPreview::headerLine(s ? s->Unit_Name : QString(), s ? s->User_Name : QString()));
    preview.setFooter();
    hide();
    preview.showPreview(parentWidget());
    show();
}
