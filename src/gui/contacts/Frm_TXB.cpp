#include "Frm_TXB.h"

#include "ContactDialling.h"
#include "ContactIconModel.h"
#include "ContactTransfer.h"
#include "DirectoryActions.h"
#include "Frm_Link_info.h"
#include "Frm_OptOut.h"
#include "core/contacts/ContactListModel.h"
#include "core/contacts/ContactPrint.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/MailLink.h"
#include "core/shell/OperatorSession.h"
#include "core/store/SqlTransaction.h"
#include "gui/shell/AboutBox.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/MainMenus.h"
#include "gui/shell/MessageEditorHook.h"
#include "gui/shell/NumbersHook.h"
#include "gui/shell/PrintPreview.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QSqlError>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString InfoTitle = QStringLiteral("信息提示");
// How long typing must pause before the list follows the search text.
constexpr int TypingPauseMs = 250;
constexpr int IdRole = Qt::UserRole; // tree items and recipient rows: the row's ID
constexpr int NumberRole = Qt::UserRole + 1; // recipient rows: the mobile number (the row's tag)

const QString HintAddDirectory
    = QStringLiteral("你要进行的是添加目录的操作，请输入要添加的目录名，然后按“确定”或“回车”即可。");
const QString HintRenameDirectory
    = QStringLiteral("你要进行的是修改目录的操作，请输入要修改的目录名，然后按“确定”或“回车”即可。");
const QString HintDeleteDirectory = QStringLiteral("你要进行的是删除目录的操作，请按要求进行相应的删除即可。");

QIcon folderIcon()
{
    QIcon icon;
    QStyle *style = QApplication::style();
    icon.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

} // namespace

Frm_TXB::Frm_TXB(ShellContext &context, Mode mode, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowMinimizeButtonHint)
    , m_context(context)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("Frm_TXB"));
    setWindowTitle(QStringLiteral("通信簿"));
    m_model = new ContactListModel(m_context.db, this);
    m_model->setOperator(m_context.session ? m_context.session->User_ID : 0);
    m_model->setPicker(m_mode == Mode::RecipientPicker);
    m_icons = new ContactIconModel(this);
    m_icons->setSourceModel(m_model);
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(TypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &Frm_TXB::searchAsTyped);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    buildWindow();
    fillTree(ContactTables::RootId);
    showHint(Ready);
    QApplication::restoreOverrideCursor();

    resize(960, 600);
    if (m_mode == Mode::RecipientPicker) {
        m_searchBar->setVisible(true);
        m_findButton->setChecked(true);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

Frm_TXB::~Frm_TXB() = default;

// --- Building ----------------------------------------------------------------------------------

void Frm_TXB::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    layout->addWidget(buildToolBar());
    m_searchBar = buildSearchBar();
    m_searchBar->setVisible(false);
    layout->addWidget(m_searchBar);
    layout->addWidget(buildLetterBar());

    // The directory box above the tree.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    auto *box = new QHBoxLayout;
    auto *addDir = new QPushButton(QStringLiteral("添加"), left);
    addDir->setObjectName(QStringLiteral("Cmd_Add_Sort"));
    addDir->setToolTip(QStringLiteral("添加目录"));
    addDir->setProperty("hint", QStringLiteral("单击此按钮，是添加目录的操作！"));
    auto *delDir = new QPushButton(QStringLiteral("删除"), left);
    delDir->setObjectName(QStringLiteral("Cmd_Del_Sort"));
    delDir->setToolTip(QStringLiteral("删除目录"));
    delDir->setProperty("hint", QStringLiteral("单击此按钮，是删除目录以及该目录下的所有联系人的操作！"));
    for (QPushButton *b : { addDir, delDir }) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
        box->addWidget(b);
    }
    box->addStretch();
    connect(addDir, &QPushButton::clicked, this, &Frm_TXB::addDirectory);
    connect(delDir, &QPushButton::clicked, this, &Frm_TXB::deleteDirectory);
    leftLayout->addLayout(box);

    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::itemClicked, this, &Frm_TXB::directoryClicked);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { m_treeMenu->exec(m_tree->viewport()->mapToGlobal(at)); });
    leftLayout->addWidget(m_tree);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(m_icons);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    static constexpr int widths[] = { 26, 120, 80, 70, 140, 100, 100, 110, 150 };
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    connect(m_list, &QTableView::clicked, this, &Frm_TXB::rowClicked);
    connect(m_list, &QTableView::doubleClicked, this, &Frm_TXB::rowActivated);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_mode == Mode::Normal)
            m_listMenu->exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Each header sorts descending first, then alternates.
        const Qt::SortOrder order = column == m_lastSortColumn && m_lastSortOrder == Qt::DescendingOrder
            ? Qt::AscendingOrder
            : Qt::DescendingOrder;
        m_lastSortColumn = column;
        m_lastSortOrder = order;
        m_model->sort(column, order);
        m_list->horizontalHeader()->setSortIndicatorShown(true);
        m_list->horizontalHeader()->setSortIndicator(column, order);
    });

    auto *right = new QWidget(this);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_list, 1);
    m_recipientFrame = buildRecipientFrame();
    m_recipientFrame->setVisible(m_mode == Mode::RecipientPicker);
    rightLayout->addWidget(m_recipientFrame);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 220, 740 });
    layout->addWidget(splitter, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("PersonnelZTL"));
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(status);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        status->addWidget(panel, i == 0 ? 1 : 0);
        m_panels << panel;
    }
    m_panels.at(1)->setMinimumWidth(60);
    m_panels.at(2)->setMinimumWidth(90);
    layout->addWidget(status);
}

QAction *Frm_TXB::action(
    QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut, void (Frm_TXB::*command)())
{
    auto *a = menu->addAction(text);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
    return a;
}

void Frm_TXB::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("Menu_TXB"));
    static_cast<QVBoxLayout *>(layout())->setMenuBar(bar);

    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnu_File"));
    action(file, QStringLiteral("mnu_Find"), QStringLiteral("查找联系人(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F),
        &Frm_TXB::Vs_lookup_Click);
    m_importMenu = file->addMenu(QStringLiteral("导入(&I)"));
    m_importMenu->setObjectName(QStringLiteral("mnu_Import"));
    action(m_importMenu, QStringLiteral("mnu_Import_Csv"), QStringLiteral("*.Csv [逗号分隔文本文件] (&C)..."), {},
        &Frm_TXB::importCsv);
    action(m_importMenu, QStringLiteral("mnu_Import_Dat"), QStringLiteral("*.DAT [旧版本软件数据库] (&O)..."), {},
        &Frm_TXB::importDat);
    action(file, QStringLiteral("mnu_Export"), QStringLiteral("导出(&O)"), {}, &Frm_TXB::exportContacts);
    action(file, QStringLiteral("mnu_Print"), QStringLiteral("打印(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P),
        &Frm_TXB::printContacts);
    QAction *close = file->addAction(QStringLiteral("关闭(&X)"));
    close->setObjectName(QStringLiteral("mnu_Close"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    QMenu *edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("mnu_Edit"));
    action(edit, QStringLiteral("mnu_Add_Sort"), QStringLiteral("添加目录(&A)..."), {}, &Frm_TXB::addDirectory);
    action(edit, QStringLiteral("mnu_Edit_Sort"), QStringLiteral("编辑目录(&X)..."), {}, &Frm_TXB::renameDirectory);
    action(edit, QStringLiteral("mnu_Del_Sort"), QStringLiteral("删除目录(&T)"), {}, &Frm_TXB::deleteDirectory);
    edit->addSeparator();
    action(edit, QStringLiteral("mnu_Add_data"), QStringLiteral("添加联系人(&N)..."),
        QKeySequence(Qt::CTRL | Qt::Key_N), &Frm_TXB::addContact);
    action(edit, QStringLiteral("mnu_Edit_data"), QStringLiteral("编辑联系人(&E)..."),
        QKeySequence(Qt::CTRL | Qt::Key_E), &Frm_TXB::VsN_Edit_data_Click);
    action(edit, QStringLiteral("mnu_Del_data"), QStringLiteral("删除联系人(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D),
        &Frm_TXB::deleteContacts);
    action(edit, QStringLiteral("mnu_Move_data"), QStringLiteral("移动联系人(&M)..."),
        QKeySequence(Qt::CTRL | Qt::Key_M), &Frm_TXB::moveContacts);

    QMenu *operate = bar->addMenu(QStringLiteral("操作(&I)"));
    operate->setObjectName(QStringLiteral("mnu_Operate"));
    action(operate, QStringLiteral("mnu_Send_Snote"), QStringLiteral("发送短信息(&S)..."),
        QKeySequence(Qt::CTRL | Qt::Key_S), &Frm_TXB::sendMessage);
    action(operate, QStringLiteral("mnu_Send_Email"), QStringLiteral("发送邮件(&E)..."), {}, &Frm_TXB::sendEmail);
    action(operate, QStringLiteral("mnu_Call"), QStringLiteral("呼叫(&C)..."), {}, &Frm_TXB::dial);
    operate->addSeparator();
    action(operate, QStringLiteral("mnu_Of_Adress"), QStringLiteral("开户地(&K)"), {}, &Frm_TXB::numberLocation);
    operate->addSeparator();
    action(operate, QStringLiteral("mnu_OptOut"), QStringLiteral("退订名单(&U)..."), {}, &Frm_TXB::optOutList);

    QMenu *helpMenu = bar->addMenu(QStringLiteral("  帮助(&H)"));
    helpMenu->setObjectName(QStringLiteral("mnu_Help"));
    // The caption names the key itself, as the menu always has; the key works anywhere in the window.
    action(helpMenu, QStringLiteral("mnu_Help_Topics"), QStringLiteral("帮助主题(&H)...    F1"), {}, &Frm_TXB::help);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &Frm_TXB::help);
    action(helpMenu, QStringLiteral("mnu_About"), QStringLiteral("关于(&A)..."), {}, &Frm_TXB::about);

    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("mnu_Tree"));
    action(m_treeMenu, QStringLiteral("mnu_Tree_Add"), QStringLiteral("添加目录(A)..."), {}, &Frm_TXB::addDirectory);
    action(
        m_treeMenu, QStringLiteral("mnu_Tree_Edit"), QStringLiteral("修改目录(&E)..."), {}, &Frm_TXB::renameDirectory);
    m_treeMenu->setDefaultAction(
        action(m_treeMenu, QStringLiteral("mnu_Tree_Del"), QStringLiteral("删除目录"), {}, &Frm_TXB::deleteDirectory));

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("mnu_List"));
    action(m_listMenu, QStringLiteral("mnu_List_Add"), QStringLiteral("添加联系人(&A)..."), {}, &Frm_TXB::addContact);
    action(m_listMenu, QStringLiteral("mnu_List_Edit"), QStringLiteral("编辑联系人(&E)..."), {},
        &Frm_TXB::VsN_Edit_data_Click);
    m_listMenu->setDefaultAction(action(
        m_listMenu, QStringLiteral("mnu_List_Del"), QStringLiteral("删除联系人(&D)"), {}, &Frm_TXB::deleteContacts));
    action(
        m_listMenu, QStringLiteral("mnu_List_Move"), QStringLiteral("移动联系人(&M)..."), {}, &Frm_TXB::moveContacts);
    m_listMenu->addSeparator();
    action(m_listMenu, QStringLiteral("mnu_List_Send"), QStringLiteral("发送短信(&S)..."), {}, &Frm_TXB::sendMessage);
    action(m_listMenu, QStringLiteral("mnu_List_Email"), QStringLiteral("发送邮件(&F)..."), {}, &Frm_TXB::sendEmail);
    action(m_listMenu, QStringLiteral("mnu_List_Call"), QStringLiteral("呼叫“联系人”(&C)..."), {}, &Frm_TXB::dial);
    m_listMenu->addSeparator();
    action(m_listMenu, QStringLiteral("mnu_List_Adress"), QStringLiteral("检查“联系人”手机开户地(&K)..."), {},
        &Frm_TXB::numberLocation);
    m_listMenu->addSeparator();
    action(m_listMenu, QStringLiteral("mnu_Select_All"), QStringLiteral("全部选定(&A)"),
        QKeySequence(Qt::CTRL | Qt::Key_A), &Frm_TXB::selectAll);
    action(m_listMenu, QStringLiteral("mnu_Select_Invert"), QStringLiteral("反向选定(&I)"),
        QKeySequence(Qt::CTRL | Qt::Key_I), &Frm_TXB::invertSelection);
}

QToolButton *Frm_TXB::toolButton(const QString &name, const QString &text, const QString &tip, const QString &hint)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setProperty("hint", hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->installEventFilter(this);
    return button;
}

QWidget *Frm_TXB::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    const struct
    {
        const char *name;
        const char16_t *text;
        const char16_t *tip;
        const char16_t *hint;
        void (Frm_TXB::*command)();
    } buttons[] = {
        { "VsN_Add_data", u"添加(&A)", u"添加联系人记录", u"单击此按钮，是添加联系人的操作！", &Frm_TXB::addContact },
        { "VsN_Edit_data", u"编辑(&E)", u"编辑联系人记录",
            u"单击此按钮，是修改联系人的操作，不过必须选择要修改的联系人！", &Frm_TXB::VsN_Edit_data_Click },
        { "VsN_Del_data", u"删除(&D)", u"删除联系人记录",
            u"单击此按钮或按下“Del”，是删除联系人的操作，必须要选择联系人，可实行多项删除！",
            &Frm_TXB::deleteContacts },
        { "VsN_Move_data", u"移动(&M)", u"移动联系人记录",
            u"单击此按钮，是移动联系人至某级目录下的操作，前提是选择要移动的联系人！", &Frm_TXB::moveContacts },
        { "Vs_lookup", u"查找(&F)", u"查找联系人记录", u"单击此按钮，是查找联系人的操作！", nullptr },
        { "VsN_Send_Snote", u"发送短信", u"发送短信息", u"单击此按钮，是向所选择的联系人发短信息的操作！",
            &Frm_TXB::sendMessage },
        { "VsN_Send_Email", u"发送邮件", u"发送电子邮件", u"单击此按钮，是向所选择的联系人发送电子邮件的操作！",
            &Frm_TXB::sendEmail },
        { "VsN_Call", u"呼叫", u"呼叫所选定的联系人", u"单击此按钮，是以电话或手机的方式呼叫联系人的操作！",
            &Frm_TXB::dial },
        { "VsN_Of_Adress", u"开户地", u"手机开户地", u"单击此按钮，是查询联系人手机开户地的操作！",
            &Frm_TXB::numberLocation },
        { "VsN_In_Data", u"导入(&I)", u"", u"单击此按钮，是从别处导入数据的操作！", nullptr },
        { "VsN_Out_data", u"导出(&O)", u"导出EXCEL", u"单击此按钮，是将数据导出EXCEL的操作！",
            &Frm_TXB::exportContacts },
        { "VsN_Print_data", u"打印(&P)", u"打印所选择的记录", u"单击此按钮，是打印输出数据的操作！",
            &Frm_TXB::printContacts },
        { "VsN_Close", u"关闭(&X)", u"", u"", nullptr },
    };
    for (const auto &b : buttons) {
        QToolButton *button = toolButton(QString::fromLatin1(b.name), QString::fromUtf16(b.text),
            QString::fromUtf16(b.tip), QString::fromUtf16(b.hint));
        bar->addWidget(button);
        if (b.command) {
            const auto command = b.command;
            connect(button, &QToolButton::clicked, this, [this, command] { (this->*command)(); });
        }
    }
    m_findButton = bar->findChild<QToolButton *>(QStringLiteral("Vs_lookup"));
    m_findButton->setCheckable(true);
    connect(m_findButton, &QToolButton::clicked, this, [this](bool on) { m_searchBar->setVisible(on); });
    MainMenus::attachDropDown(bar->findChild<QToolButton *>(QStringLiteral("VsN_In_Data")), m_importMenu);
    connect(bar->findChild<QToolButton *>(QStringLiteral("VsN_Close")), &QToolButton::clicked, this, &QDialog::reject);
    return bar;
}

QWidget *Frm_TXB::buildSearchBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Frame_Find"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("查找字段："), bar));
    m_field = new QComboBox(bar);
    m_field->setObjectName(QStringLiteral("Combo_Field"));
    m_field->addItems(ContactQuery::fieldLabels());
    row->addWidget(m_field);
    row->addWidget(new QLabel(QStringLiteral("逻辑："), bar));
    m_match = new QComboBox(bar);
    m_match->setObjectName(QStringLiteral("Combo_Logic"));
    m_match->addItems(ContactQuery::matchLabels());
    row->addWidget(m_match);
    row->addWidget(new QLabel(QStringLiteral("查找内容："), bar));
    m_text = new QLineEdit(bar);
    m_text->setObjectName(QStringLiteral("Text_Find"));
    row->addWidget(m_text, 1);
    m_sex = new QComboBox(bar);
    m_sex->setObjectName(QStringLiteral("Combo_Sex"));
    m_sex->addItems(ContactQuery::sexLabels());
    m_sex->setVisible(false);
    row->addWidget(m_sex, 1);
    m_initials = new QCheckBox(QStringLiteral("音码查询"), bar);
    m_initials->setObjectName(QStringLiteral("Check_PY"));
    m_initials->setChecked(true);
    row->addWidget(m_initials);
    auto *find = new QPushButton(QStringLiteral("查找(&F)"), bar);
    find->setObjectName(QStringLiteral("Cmd_Find"));
    auto *all = new QPushButton(QStringLiteral("全部记录"), bar);
    all->setObjectName(QStringLiteral("Cmd_All"));
    for (QPushButton *b : { find, all }) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(find, &QPushButton::clicked, this, &Frm_TXB::search);
    connect(all, &QPushButton::clicked, this, &Frm_TXB::allRecords);
    connect(m_text, &QLineEdit::returnPressed, this, &Frm_TXB::search);
    connect(m_text, &QLineEdit::textEdited, this, [this] { m_typing->start(); });
    connect(m_field, &QComboBox::currentIndexChanged, this, &Frm_TXB::fieldChanged);
    connect(m_initials, &QCheckBox::toggled, this, &Frm_TXB::initialsToggled);
    connect(m_sex, &QComboBox::activated, this, &Frm_TXB::sexChosen);
    return bar;
}

QWidget *Frm_TXB::buildLetterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Frame_Letters"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(1);
    m_letters = new QButtonGroup(this);
    m_letters->setExclusive(false); // at most one checked: "全部" and a letter may both be unchecked
    for (int i = 0; i <= 26; ++i) {
        auto *b = new QToolButton(bar);
        b->setText(i == 0 ? QStringLiteral("全部") : QString(QChar(u'A' + i - 1)));
        b->setObjectName(i == 0 ? QStringLiteral("Letter_All") : QStringLiteral("Letter_") + b->text());
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_letters->addButton(b, i);
        row->addWidget(b);
    }
    connect(m_letters, &QButtonGroup::idClicked, this, &Frm_TXB::searchLetter);
    return bar;
}

QWidget *Frm_TXB::buildRecipientFrame()
{
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame3"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 0, 0, 0);
    auto *buttons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral(">>"), frame);
    add->setObjectName(QStringLiteral("Cmd_Accede"));
    add->setToolTip(QStringLiteral("添加到“收件人列表”"));
    auto *remove = new QPushButton(QStringLiteral("<<"), frame);
    remove->setObjectName(QStringLiteral("Cmd_Remove"));
    remove->setToolTip(QStringLiteral("从“收件人列表”删除"));
    buttons->addStretch();
    for (QPushButton *b : { add, remove }) {
        b->setAutoDefault(false);
        b->setFixedWidth(40);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    row->addLayout(buttons);

    auto *side = new QVBoxLayout;
    auto *hand = new QPushButton(QStringLiteral("导入-->收件人列表"), frame);
    hand->setObjectName(QStringLiteral("Cmd_Import_List"));
    hand->setAutoDefault(false);
    side->addWidget(hand);
    m_recipients = new QTreeWidget(frame);
    m_recipients->setObjectName(QStringLiteral("ListView2"));
    m_recipients->setHeaderLabels({ QStringLiteral("联系人"), QStringLiteral("手机") });
    m_recipients->setRootIsDecorated(false);
    m_recipients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_recipients->setMinimumWidth(220);
    side->addWidget(m_recipients, 1);
    m_recipientCount = new QLabel(QStringLiteral("共 0 人"), frame);
    m_recipientCount->setObjectName(QStringLiteral("Label_Count"));
    side->addWidget(m_recipientCount);
    row->addLayout(side);

    connect(add, &QPushButton::clicked, this, &Frm_TXB::addToRecipients);
    connect(remove, &QPushButton::clicked, this, &Frm_TXB::removeFromRecipients);
    connect(hand, &QPushButton::clicked, this, &Frm_TXB::importToRecipients);
    connect(m_recipients, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { removeRecipient(item->data(0, IdRole).toLongLong()); });
    return frame;
}

// --- Tree and list -----------------------------------------------------------------------------

void Frm_TXB::fillTree(qint64 selectId)
{
    m_tree->clear();
    QStyle *style = QApplication::style();
    auto *root = new QTreeWidgetItem(m_tree, { RootText });
    root->setData(0, IdRole, ContactTables::RootId);
    root->setIcon(0, style->standardIcon(QStyle::SP_DirHomeIcon));
    const QIcon folder = folderIcon();
    QHash<qint64, QTreeWidgetItem *> items;
    for (const ContactTables::Directory &d : ContactTables(m_context.db).directoryTree()) {
        QTreeWidgetItem *parent = d.parentId == ContactTables::RootId ? nullptr : items.value(d.parentId);
        if (d.parentId != ContactTables::RootId && !parent)
            continue;
        auto *item = parent ? new QTreeWidgetItem(parent, { d.name }) : new QTreeWidgetItem(m_tree, { d.name });
        item->setData(0, IdRole, d.id);
        item->setIcon(0, folder);
        items.insert(d.id, item);
    }
    QTreeWidgetItem *selected = items.value(selectId, root);
    m_tree->setCurrentItem(selected);
    m_tree->scrollToItem(selected);
}

QTreeWidgetItem *Frm_TXB::treeItem(qint64 directoryId) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, IdRole).toLongLong() == directoryId)
            return *it;
    }
    return nullptr;
}

qint64 Frm_TXB::currentDirectoryId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, IdRole).toLongLong() : ContactTables::RootId;
}

QString Frm_TXB::currentDirectoryName() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->text(0) : RootText;
}

void Frm_TXB::directoryClicked(QTreeWidgetItem *item)
{
    if (item)
        load(ContactQuery::inDirectory(item->data(0, IdRole).toLongLong()));
}

void Frm_TXB::rowClicked(const QModelIndex &index)
{
    // The contact's directory becomes the tree's current node: what add and edit work with.
    if (QTreeWidgetItem *item = treeItem(m_model->rowAt(index.row()).directory)) {
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
    }
}

void Frm_TXB::rowActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    switch (m_mode) {
    case Mode::Normal:
        VsN_Edit_data_Click();
        break;
    case Mode::RecipientPicker: {
        const ContactListModel::Row row = m_model->rowAt(index.row());
        if (m_model->isInList(row.id))
            removeRecipient(row.id);
        else if (row.cells.at(ContactListModel::MobileColumn).trimmed().isEmpty())
            m_context.prompt->message(
                this, QStringLiteral("抱歉！您所选择的联系人没有手机号码。"), Prompt::Icon::Warning, InfoTitle);
        else
            addRecipient(index.row());
        updateRecipientCount();
        break;
    }
    case Mode::MemoName:
    case Mode::MemoNumber:
        pickForMemo(index.row());
        break;
    }
}

void Frm_TXB::load(const ContactQuery &query)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->load(query);
    m_lastSortColumn = -1;
    m_list->horizontalHeader()->setSortIndicatorShown(false);
    QApplication::restoreOverrideCursor();
    updateCount();
}

void Frm_TXB::FindUNIT()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->reload();
    QApplication::restoreOverrideCursor();
    updateCount();
}

void Frm_TXB::updateCount()
{
    m_panels.at(2)->setText(QString::number(m_model->rowCount()));
}

void Frm_TXB::showHint(const QString &text)
{
    m_panels.at(0)->setText(text);
}

QString Frm_TXB::statusText(int panel) const
{
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1)->text() : QString();
}

QList<int> Frm_TXB::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool Frm_TXB::focusedRowSelected()
{
    const QModelIndex current = m_list->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()
        || !m_list->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return false;
    }
    return true;
}

void Frm_TXB::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_list->selectionModel()->setCurrentIndex(
        m_icons->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(m_icons->index(row, 0));
}

bool Frm_TXB::allowed(Right right)
{
    if (!m_context.session)
        return false;
    return RightCheck::allowed(*m_context.session, *m_context.prompt, this, right);
}

// --- Search ------------------------------------------------------------------------------------

void Frm_TXB::Vs_lookup_Click()
{
    const bool on = !m_searchBar->isVisible();
    m_searchBar->setVisible(on);
    m_findButton->setChecked(on);
    if (on)
        m_text->setFocus();
}

void Frm_TXB::fieldChanged(int index)
{
    const auto field = ContactQuery::Field(index);
    m_text->clear();
    m_initials->setEnabled(ContactQuery::initialsSelectable(field));
    const bool sex = field == ContactQuery::Field::Sex;
    m_text->setVisible(!sex);
    m_sex->setVisible(sex);
    if (sex) {
        m_sex->setCurrentIndex(ContactTables::Male);
        m_text->setText(m_sex->currentText());
    }
}

void Frm_TXB::initialsToggled(bool on)
{
    if (on)
        m_match->setCurrentIndex(int(ContactQuery::Match::Begins));
}

void Frm_TXB::sexChosen(int index)
{
    m_text->setText(m_sex->itemText(index));
}

void Frm_TXB::search()
{
    m_typing->stop();
    const auto field = ContactQuery::Field(m_field->currentIndex());
    if (field == ContactQuery::Field::Sex) {
        load(ContactQuery::bySex(m_sex->currentIndex()));
        return;
    }
    const QString text = m_text->text().trimmed();
    if (text.isEmpty()) {
        m_context.prompt->information(this, QStringLiteral("查找内容不可为空!请补充"));
        return;
    }
    load(ContactQuery::search(
        field, ContactQuery::Match(m_match->currentIndex()), text, m_initials->isChecked() && m_initials->isEnabled()));
}

void Frm_TXB::searchAsTyped()
{
    // While typing, an empty box is no mistake worth a message.
    if (m_field->currentIndex() != int(ContactQuery::Field::Sex) && m_text->text().trimmed().isEmpty())
        return;
    search();
}

void Frm_TXB::allRecords()
{
    m_typing->stop();
    load(ContactQuery::everything());
}

void Frm_TXB::searchLetter(int letter)
{
    for (QAbstractButton *b : m_letters->buttons())
        b->setChecked(m_letters->id(b) == letter);
    if (letter <= 0) {
        allRecords();
        return;
    }
    m_field->setCurrentIndex(int(ContactQuery::Field::Name));
    m_initials->setChecked(true);
    m_match->setCurrentIndex(int(ContactQuery::Match::Begins));
    m_text->setText(QString(QChar(u'A' + letter - 1)));
    search();
}

void Frm_TXB::selectAll()
{
    if (m_model->rowCount() > 0)
        m_list->selectAll();
}

void Frm_TXB::invertSelection()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QItemSelection all(m_icons->index(0, 0), m_icons->index(rows - 1, ContactListModel::ColumnCount - 1));
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// --- Contacts ----------------------------------------------------------------------------------

void Frm_TXB::addContact()
{
    if (!allowed(Right::Linker_Add_OR))
        return;
    Frm_Link_info editor(m_context, this);
    editor.setMessageEditor(m_editor);
    connect(&editor, &Frm_Link_info::contactSaved, this, &Frm_TXB::contactSaved);
    editor.startAdd(currentDirectoryId(), currentDirectoryName());
    editor.setNeighbours(false, false);
    editor.exec();
}

void Frm_TXB::VsN_Edit_data_Click()
{
    if (!allowed(Right::Linker_OR))
        return;
    const QModelIndex current = m_list->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()
        || !m_list->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    openEditor(m_model->idAt(current.row()), current.row());
}

void Frm_TXB::openEditor(qint64 contactId, int row)
{
    Frm_Link_info editor(m_context, this);
    editor.setMessageEditor(m_editor);
    connect(&editor, &Frm_Link_info::contactSaved, this, &Frm_TXB::contactSaved);
    const auto step = [this, &editor](int delta) {
        const int next = m_list->currentIndex().row() + delta;
        if (next < 0 || next >= m_model->rowCount())
            return;
        selectRow(next);
        if (editor.startEdit(m_model->idAt(next)))
            editor.setNeighbours(next > 0, next < m_model->rowCount() - 1);
    };
    connect(&editor, &Frm_Link_info::previousRequested, this, [step] { step(-1); });
    connect(&editor, &Frm_Link_info::nextRequested, this, [step] { step(1); });
    if (!editor.startEdit(contactId)) {
        // Deleted meanwhile, by another operator or program.
        m_model->refreshRow(contactId);
        updateCount();
        return;
    }
    editor.setNeighbours(row > 0, row < m_model->rowCount() - 1);
    editor.exec();
}

void Frm_TXB::contactSaved(qint64 id, bool added)
{
    if (added) {
        FindUNIT();
        selectRow(m_model->rowOfId(id));
    } else {
        m_model->refreshRow(id);
        updateCount();
    }
    contactsChanged();
}

void Frm_TXB::contactsChanged()
{
    if (m_context.contacts)
        m_context.contacts->rebuildContactTree();
}

void Frm_TXB::deleteContacts()
{
    if (!allowed(Right::Linker_OR))
        return;
    const QList<int> rows = selectedRows();
    if (m_model->rowCount() == 0 || rows.isEmpty()) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    if (!m_context.prompt->ask(this, QStringLiteral("确定要删除所选择的记录吗？")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qint64 op = m_context.session->User_ID;
    QList<qint64> gone;
    int failed = 0;
    QString reason;
    // One commit for the whole selection; a row that cannot go does not stop the others.
    SqlTransaction tx(m_context.db);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const qint64 id = m_model->idAt(*it);
        ContactTables tables(m_context.db); // one per row: its last error is this row's
        if (tables.deleteContact(id, op) || tables.lastError().isEmpty()) {
            gone << id; // deleted now, or no longer there to delete
        } else {
            ++failed;
            reason = tables.lastError();
        }
    }
    if (!tx.commit()) {
        failed += int(gone.size());
        gone.clear();
        reason = m_context.db.lastError().text();
    }
    m_model->removeIds(gone);
    QApplication::restoreOverrideCursor();
    updateCount();
    if (!gone.isEmpty()) {
        // The row now where the first deleted row was, or the last row.
        selectRow(qMin(rows.first(), m_model->rowCount() - 1));
        contactsChanged();
    }
    if (failed > 0)
        m_context.prompt->error(
            this, QStringLiteral("有 %1 个联系人未能删除，仍留在列表中。\n%2").arg(failed).arg(reason).trimmed());
}

void Frm_TXB::moveContacts()
{
    if (!allowed(Right::Linker_OR))
        return;
    if (m_model->rowCount() == 0) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return;
    QList<qint64> ids;
    for (int row : selectedRows())
        ids << m_model->idAt(row);
    DirectoryActions actions(m_context, this, DirectoryActions::Caller::AddressBook);
    const std::optional<DirectoryActions::Choice> target = actions.chooseDirectory(QStringLiteral("联系人记录移动"));
    if (!target)
        return;
    const QList<qint64> moved = actions.moveContacts(ids, target->id);
    m_model->removeIds(moved);
    updateCount();
    if (!moved.isEmpty()) {
        contactsChanged();
        m_context.prompt->information(this, QStringLiteral("记录已成功地移至*%1*目录下").arg(target->name));
    }
    if (moved.size() < ids.size())
        m_context.prompt->warning(
            this, QStringLiteral("有 %1 个联系人未能移动，仍留在列表中。").arg(ids.size() - moved.size()));
}

// --- Directories -------------------------------------------------------------------------------

void Frm_TXB::addDirectory()
{
    showHint(HintAddDirectory);
    if (!allowed(Right::Linker_OR))
        return;
    DirectoryActions actions(m_context, this, DirectoryActions::Caller::AddressBook);
    const qint64 id = actions.addDirectory(currentDirectoryId(), currentDirectoryName());
    if (id <= 0)
        return;
    fillTree(currentDirectoryId());
    contactsChanged();
}

void Frm_TXB::renameDirectory()
{
    showHint(HintRenameDirectory);
    if (!allowed(Right::Linker_OR))
        return;
    DirectoryActions actions(m_context, this, DirectoryActions::Caller::AddressBook);
    const qint64 id = currentDirectoryId();
    if (!actions.renameDirectory(id, currentDirectoryName()))
        return;
    fillTree(id);
    contactsChanged();
}

void Frm_TXB::deleteDirectory()
{
    showHint(HintDeleteDirectory);
    if (!allowed(Right::Linker_OR))
        return;
    DirectoryActions actions(m_context, this, DirectoryActions::Caller::AddressBook);
    const qint64 id = currentDirectoryId();
    if (!actions.deleteDirectory(id))
        return;
    const QTreeWidgetItem *item = treeItem(id);
    const qint64 parent = item && item->parent() ? item->parent()->data(0, IdRole).toLongLong() : ContactTables::RootId;
    fillTree(treeItem(id) && !ContactTables(m_context.db).row(id).isEmpty() ? id : parent);
    FindUNIT(); // the deleted contacts leave the list
    contactsChanged();
}

// --- Hand-offs ---------------------------------------------------------------------------------

void Frm_TXB::sendMessage()
{
    if (!allowed(Right::Send_Snote_OR) || !focusedRowSelected())
        return;
    const QList<int> rows = selectedRows();
    if (rows.size() == 1 && m_model->rowAt(rows.first()).cells.at(ContactListModel::MobileColumn).trimmed().isEmpty()) {
        m_context.prompt->information(this, QStringLiteral("不是有效的手机号码！"));
        return;
    }
    // Rows without a number are skipped; a number two contacts share is sent to once.
    QList<RecipientList::Row> recipients;
    QSet<QString> numbers;
    for (int r : rows) {
        const ContactListModel::Row row = m_model->rowAt(r);
        const QString number = row.cells.at(ContactListModel::MobileColumn).trimmed();
        if (number.isEmpty() || numbers.contains(number))
            continue;
        numbers.insert(number);
        RecipientList::Row recipient;
        recipient.name = row.cells.at(ContactListModel::NameColumn);
        recipient.number = number;
        recipients << recipient;
    }
    if (!m_editor) {
        notProvided();
        return;
    }
    m_editor->openWithRecipients(recipients);
}

void Frm_TXB::sendEmail()
{
    if (!focusedRowSelected())
        return;
    QStringList addresses;
    for (int r : selectedRows()) {
        const QString address = m_model->rowAt(r).cells.at(ContactListModel::EmailColumn).trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    const QUrl link = MailLink::linkTo(addresses);
    if (!link.isValid()) {
        m_context.prompt->message(this, QStringLiteral("所选的收件人中，都找不到有效的电子邮件地址。"),
            Prompt::Icon::Information, QStringLiteral("无效电子邮件地址"));
        return;
    }
    if (!m_context.openLink(link))
        m_context.prompt->warning(this, QStringLiteral("找不到可以打开该地址的程序。"));
}

void Frm_TXB::dial()
{
    if (m_model->rowCount() == 0 || !m_list->currentIndex().isValid()) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    openDialler(m_model->idAt(m_list->currentIndex().row()));
}

void Frm_TXB::optOutList()
{
    Frm_OptOut list(m_context, this);
    list.exec();
}

void Frm_TXB::numberLocation()
{
    const QModelIndex current = m_list->currentIndex();
    QString number;
    if (current.isValid() && m_list->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        number = m_model->rowAt(current.row()).cells.at(ContactListModel::MobileColumn);
    openNumberLocation(number);
}

void Frm_TXB::openDialler(qint64 contactId)
{
    ContactDialling::dialContact(m_context, this, contactId);
}

void Frm_TXB::openNumberLocation(const QString &number)
{
    if (m_context.numbers)
        m_context.numbers->locateNumber(this, number);
    else
        notProvided();
}

void Frm_TXB::notProvided()
{
    m_context.prompt->information(this, QStringLiteral("该功能尚未提供"));
}

void Frm_TXB::printContacts()
{
    if (!allowed(Right::Linker_Print_OR))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintGrid grid = ContactPrint::grid(m_context.db, m_context.session->User_ID);
    if (grid.rows() <= 1) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (!m_print)
        m_print = new PrintPreview(this);
    m_print->newJob();
    m_print->setGrid(grid);
    m_print->setTitle(ContactPrint::Title);
    m_print->setBodyFont();
    m_print->setHeader(PrintPreview::headerLine(m_context.session->Unit_Name, m_context.session->User_Name));
    m_print->setFooter();
    QApplication::restoreOverrideCursor();
    if (m_context.showPrintPreview)
        m_context.showPrintPreview(*m_print, this);
    else
        m_print->showPreview(this);
}

void Frm_TXB::importCsv()
{
    if (!allowed(Right::Linker_In_OR))
        return;
    if (ContactTransfer(m_context, this).importCsv(currentDirectoryId())) {
        fillTree(currentDirectoryId());
        FindUNIT();
        contactsChanged();
    }
}

void Frm_TXB::importDat()
{
    if (!allowed(Right::Linker_In_OR))
        return;
    if (ContactTransfer(m_context, this).importDat(currentDirectoryId())) {
        fillTree(currentDirectoryId());
        FindUNIT();
        contactsChanged();
    }
}

void Frm_TXB::exportContacts()
{
    if (!allowed(Right::Linker_Out_OR))
        return;
    // Every contact the operator sees, in table order, whatever the list shows.
    const QVector<qint64> ids = ContactQuery::everything().ids(m_context.db, m_context.session->User_ID);
    ContactTransfer(m_context, this).exportXlsx(QList<qint64>(ids.cbegin(), ids.cend()));
}

// --- Recipient picker and memo pick ------------------------------------------------------------

void Frm_TXB::addRecipient(int row)
{
    const ContactListModel::Row contact = m_model->rowAt(row);
    const QString number = contact.cells.at(ContactListModel::MobileColumn).trimmed();
    if (contact.id == 0 || number.isEmpty() || m_model->isInList(contact.id))
        return;
    m_model->setInList(contact.id, true);
    auto *item = new QTreeWidgetItem(m_recipients, { contact.cells.at(ContactListModel::NameColumn), number });
    item->setData(0, IdRole, contact.id);
    item->setData(0, NumberRole, number);
    item->setIcon(0, ContactIconModel::sexIcon(contact.sex));
}

void Frm_TXB::removeRecipient(qint64 id)
{
    for (int i = m_recipients->topLevelItemCount() - 1; i >= 0; --i) {
        if (m_recipients->topLevelItem(i)->data(0, IdRole).toLongLong() == id)
            delete m_recipients->takeTopLevelItem(i);
    }
    m_model->setInList(id, false);
    updateRecipientCount();
}

void Frm_TXB::updateRecipientCount()
{
    m_recipientCount->setText(QStringLiteral("共 %1 人").arg(m_recipients->topLevelItemCount()));
}

void Frm_TXB::addToRecipients()
{
    if (m_model->rowCount() == 0) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    const QList<int> rows = selectedRows();
    for (int row : rows)
        addRecipient(row);
    // The rows handed over are deselected; those skipped stay selected.
    for (int row : rows) {
        if (m_model->isInList(m_model->idAt(row)))
            m_list->selectionModel()->select(
                m_icons->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    updateRecipientCount();
}

void Frm_TXB::removeFromRecipients()
{
    if (m_recipients->topLevelItemCount() == 0) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    QList<qint64> ids;
    for (const QTreeWidgetItem *item : m_recipients->selectedItems())
        ids << item->data(0, IdRole).toLongLong();
    for (qint64 id : ids)
        removeRecipient(id);
    updateRecipientCount();
}

void Frm_TXB::importToRecipients()
{
    if (m_recipients->topLevelItemCount() == 0) {
        m_context.prompt->message(this, ChooseContact, Prompt::Icon::Warning, InfoTitle);
        return;
    }
    m_picked.clear();
    QSet<QString> numbers;
    for (int i = 0; i < m_recipients->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_recipients->topLevelItem(i);
        const QString number = item->data(0, NumberRole).toString();
        if (number.isEmpty() || numbers.contains(number))
            continue;
        numbers.insert(number);
        RecipientList::Row row;
        row.name = item->text(0);
        row.number = number;
        m_picked << row;
    }
    accept();
}

void Frm_TXB::pickForMemo(int row)
{
    const ContactListModel::Row contact = m_model->rowAt(row);
    if (contact.id == 0)
        return;
    m_memoPick = MemoPick { contact.id, contact.cells.at(ContactListModel::NameColumn),
        contact.cells.at(ContactListModel::MobileColumn) };
    accept();
}

// --- Events, help ------------------------------------------------------------------------------

bool Frm_TXB::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            rowActivated(m_list->currentIndex());
            return true;
        }
        if (key->key() == Qt::Key_Delete && m_mode == Mode::Normal) {
            deleteContacts();
            return true;
        }
    }
    // Buttons show their hint in panel 1 while the pointer is over them; the edit and print
    // buttons leave theirs until another hint replaces it.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const QString hint = watched->property("hint").toString();
        if (!hint.isEmpty()) {
            const QString name = watched->objectName();
            if (event->type() == QEvent::Enter)
                showHint(hint);
            else if (name != QLatin1String("VsN_Edit_data") && name != QLatin1String("VsN_Print_data"))
                showHint(Ready);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Frm_TXB::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the list and the search box, never to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void Frm_TXB::help()
{
    const QString file = m_context.folder.filePath(QStringLiteral("help/index.html"));
    if (!QFileInfo(file).isFile())
        return;
    const QUrl url = QUrl::fromLocalFile(file);
    m_context.openLink(url);
}

void Frm_TXB::about()
{
    AboutBox(this).exec();
}
