/*
 * Edits one contact record in a tabbed dialog with four pages: personal, home, work and other. The
 * home and work pages each hold basic and address sub-tabs. Every editor is registered under its
 * table column name in m_lines or m_texts, and most also get a TypingLimit in m_limits; clearing,
 * loading, saving and the action buttons all reach the editors through these maps. Callers prepare
 * the form with startAdd (m_contactId 0) or startEdit, and startEdit returns false when the row is
 * unusable. save validates the form, writes through ContactTables, emits contactSaved, rebuilds
 * the contact tree and accepts. Call, mail, SMS and locate actions go to the hooks in
 * ShellContext, and a missing hook produces a prompt.
 */
#include "Frm_Link_info.h"

#include "DirectoryActions.h"
#include "Frm_Linker_Sort.h"
#include "core/base/Clock.h"
#include "core/contacts/ContactTables.h"
#include "core/contacts/MailLink.h"
#include "core/contacts/cHztoSM.h"
#include "core/shell/OperatorSession.h"
#include "gui/shell/ContactsHook.h"
#include "gui/shell/FittingScrollArea.h"
#include "gui/shell/MessageEditorHook.h"
#include "gui/shell/NumbersHook.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ScreenRoom.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/TypingLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both home page fields start out holding this text. homePageChanged puts it back whenever the
// text gets shorter than it, and the browse button is enabled only once something follows it.
// browse lowercases the scheme, so this upper-case form still passes its http check.
const QString HomePagePrefix = QStringLiteral("HTTP://");
// sendMessage, dial and locateNumber show this when the matching hook in the context is null.
const QString NotProvided = QStringLiteral("该功能尚未提供");
const QString InitialsStyle = QStringLiteral("background-color: #dcebff");

// Pads the caption with an ideographic space on each side for the top-level tabs.
QString tabCaption(const QString &caption)
{
    return QStringLiteral("\u3000 %1\u3000").arg(caption);
}

// The birthday column as stored: "yyyy-MM-dd", perhaps with a time or in the looser forms imports
// write; anything else is no birthday.
QDate storedBirthday(const QVariant &value)
{
    // The match is anchored at the start and allows leading blanks. It takes a four-digit year,
    // then a month and a day of one or two digits each, separated by '-' or '/'. Anything after
    // the day, such as a time, is ignored.
    static const QRegularExpression date(QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})"));
    const QRegularExpressionMatch m = date.match(value.toString());
    // QDate is invalid when the month or day is out of range, for example a month of 13. loadRow
    // then treats the contact as having no birthday.
    return m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
}

} // namespace

// Describes one labelled row of a page. column serves at once as the editor's object name, as its
// key in m_lines, m_texts and m_limits, and as the key read from and written to the contact row.
struct Frm_Link_info::Field
{
    enum class Action { None, Call, Mail, Browse };

    // The defaults give a single-line editor with no length limit and no action button.
    Field(QString column, QString caption, int limit = 0, FieldKind kind = FieldKind::Line,
        Action action = Action::None, QString callLabel = QString())
        : column(std::move(column))
        , caption(std::move(caption))
        , limit(limit)
        , kind(kind)
        , action(action)
        , callLabel(std::move(callLabel))
    {
    }

    QString column;
    QString caption;
    // For a MultiLine field, 0 also means no TypingLimit is created, so clearing and loading use
    // the QPlainTextEdit directly. Line fields always get a TypingLimit, even when the limit is 0.
    int limit; // 0: no limit
    FieldKind kind;
    Action action;
    // dial passes this as the label. Only Action::Call fields read it.
    QString callLabel; // what the dialler calls this number
};

// The order of steps matters. buildPages creates every editor before the pages are wrapped for
// scrolling. clearFields needs all widgets to exist. setNeighbours keeps navigation disabled until
// a caller enables it.
Frm_Link_info::Frm_Link_info(ShellContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("Frm_Link_info"));
    setWindowTitle(QStringLiteral("联系人资料"));

    auto *title = new QLabel(QStringLiteral("联系人资料"), this);
    title->setObjectName(QStringLiteral("Label_Title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: blue; font-size: 14pt"));
    m_pageNote = new QLabel(this);
    m_pageNote->setObjectName(QStringLiteral("Label_Note"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    buildPages();
    // Each page scrolls where the screen is too small for it.
    for (int i = 0; i < m_tabs->count(); ++i) {
        // Removing and then inserting at the same index leaves the tab count unchanged, so the
        // loop wraps each page exactly once. removeTab does not delete the page, and the page is
        // moved into the scroll area.
        QWidget *page = m_tabs->widget(i);
        const QString caption = m_tabs->tabText(i);
        m_tabs->removeTab(i);
        m_tabs->insertTab(i, new FittingScrollArea(page, m_tabs), caption);
    }
    // The remove and insert steps can move the current tab, so the first page is selected again
    // here.
    m_tabs->setCurrentIndex(0);

    m_previous = button(QStringLiteral("上一位联系人(&U)"), QStringLiteral("Command_Up"));
    m_next = button(QStringLiteral("下一位联系人(&P)"), QStringLiteral("Command_Down"));
    m_ok = button(QStringLiteral("确定(&Y)"), QStringLiteral("Command_OK"));
    QPushButton *cancel = button(QStringLiteral("取消(&C)"), QStringLiteral("Command_Cancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_previous);
    bottom->addWidget(m_next);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_pageNote);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    // The previous and next buttons only emit signals. The caller loads the neighbouring contact
    // and updates the buttons through setNeighbours.
    connect(m_previous, &QPushButton::clicked, this, &Frm_Link_info::previousRequested);
    connect(m_next, &QPushButton::clicked, this, &Frm_Link_info::nextRequested);
    // save accepts only on success and otherwise keeps the dialog open. Cancel rejects at once and
    // writes nothing.
    connect(m_ok, &QPushButton::clicked, this, &Frm_Link_info::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // There is one note per top-level page, in the order the pages are added in buildPages.
    const QStringList notes = { QStringLiteral("请输入该联系人的姓名，手机号码以及其他个人信息。"),
        QStringLiteral("请输入该联系人住宅信息。"), QStringLiteral("请输入该联系人业务信息。"),
        QStringLiteral("请输入该联系人其他信息。") };
    // notes.value returns an empty string for an index outside the list, such as -1 when no page
    // is current.
    connect(
        m_tabs, &QTabWidget::currentChanged, this, [this, notes](int page) { m_pageNote->setText(notes.value(page)); });
    // currentChanged does not fire for the page that is already current, so the first note is set
    // directly.
    m_pageNote->setText(notes.first());

    clearFields();
    setNeighbours(false, false);
    ScreenRoom::resizeWithin(this, sizeHint());
}

// Every button is registered under its object name. mobileChanged, startAdd and startEdit look
// buttons up by these names, for example "Link_Tel_Call" or "Link_List_Choose".
QPushButton *Frm_Link_info::button(const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    // Enter in a field finishes that field; it never saves or closes the dialog.
    b->setAutoDefault(false);
    m_buttons.insert(name, b);
    return b;
}

// Fills a new page with addFields. The stretch on the row below the last field keeps the rows
// packed at the top, and the editor column is at least 260 pixels wide.
QWidget *Frm_Link_info::buildPage(const QList<Field> &fields, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    const int row = addFields(grid, 0, fields);
    grid->setRowStretch(row, 1);
    grid->setColumnMinimumWidth(1, 260);
    return page;
}

// Places each field on its own grid row: the caption in column 0, the editor in column 1 and any
// action button in column 2. Returns the next free row so that callers can keep adding rows. A
// QPlainTextEdit gets an m_limits entry only when it has a limit, which is why clearFields and
// loadRow skip texts that have an m_limits entry: those are loaded through their TypingLimit.
int Frm_Link_info::addFields(QGridLayout *grid, int row, const QList<Field> &fields)
{
    QWidget *page = grid->parentWidget();
    for (const Field &f : fields) {
        grid->addWidget(new QLabel(f.caption, page), row, 0, Qt::AlignTop);
        QWidget *editor = nullptr;
        if (f.kind == FieldKind::MultiLine) {
            auto *text = new QPlainTextEdit(page);
            text->setObjectName(f.column);
            text->setTabChangesFocus(true);
            // A limit from 1 to 200 gives 60 pixels; no limit or a larger one gives 90. For
            // example, the detail address (200) and Other_Remark (140) get 60, and Remark (0) gets
            // 90.
            text->setFixedHeight(f.limit > 0 && f.limit <= 200 ? 60 : 90);
            m_texts.insert(f.column, text);
            if (f.limit > 0)
                m_limits.insert(f.column, new TypingLimit(f.limit, text));
            editor = text;
        } else {
            auto *line = new QLineEdit(page);
            line->setObjectName(f.column);
            if (f.kind == FieldKind::Initials)
                line->setStyleSheet(InitialsStyle);
            m_lines.insert(f.column, line);
            m_limits.insert(f.column, new TypingLimit(f.limit, line));
            editor = line;
        }
        grid->addWidget(editor, row, 1);

        if (f.action != Field::Action::None) {
            // The button is wired to the field's QLineEdit, so each field given an action is a
            // Line field.
            auto *line = m_lines.value(f.column);
            QPushButton *b = nullptr;
            switch (f.action) {
            case Field::Action::Call:
                b = button(QStringLiteral("呼叫"), f.column + QStringLiteral("_Call"));
                connect(b, &QPushButton::clicked, this, [this, f] { dial(f.callLabel, text(f.column)); });
                // The call and mail buttons follow whether their field is empty. For Link_Tel,
                // mobileChanged sets the same button by the same rule.
                connect(line, &QLineEdit::textChanged, b, [b](const QString &t) { b->setEnabled(!t.isEmpty()); });
                break;
            case Field::Action::Mail:
                b = button(QStringLiteral("发邮件"), f.column + QStringLiteral("_Mail"));
                connect(b, &QPushButton::clicked, this, [this, f] { sendMail(f.column); });
                connect(line, &QLineEdit::textChanged, b, [b](const QString &t) { b->setEnabled(!t.isEmpty()); });
                break;
            case Field::Action::Browse:
                b = button(QStringLiteral("浏览"), f.column + QStringLiteral("_Browse"));
                connect(b, &QPushButton::clicked, this, [this, f] { browse(f.column); });
                // The browse button is instead driven by homePageChanged, which also keeps the
                // prefix in the field.
                connect(line, &QLineEdit::textChanged, this, [this, line, b] { homePageChanged(line, b); });
                break;
            case Field::Action::None:
                break;
            }
            // Buttons start disabled. Loading text into the field later enables them through the
            // connections above.
            b->setEnabled(false);
            grid->addWidget(b, row, 2);
        }
        ++row;
    }
    return row;
}

void Frm_Link_info::buildPages()
{
    using A = Field::Action;
    // The initials row takes the source column plus "_PY" as its column and the same length limit
    // as the source. Its caption is chosen by the source column, with a generic caption for the
    // address places.
    const auto initialsField = [](const QString &column, int limit) {
        static const QHash<QString, QString> captions = { { QStringLiteral("Link_men"), QStringLiteral("姓名音码：") },
            { QStringLiteral("Yehu_Unit"), QStringLiteral("单位音码：") },
            { QStringLiteral("Yehu_Part"), QStringLiteral("部门音码：") } };
        return Field { column + QStringLiteral("_PY"), captions.value(column, QStringLiteral("音码：")), limit,
            FieldKind::Initials };
    };
    // Builds an address page for the prefix "Adress" (home) or "Yehu" (work). It has five places,
    // each followed by its initials row, then the detail text and the postal code. The code column
    // is Adress_Link_Code for home and Yehu_Link_Code otherwise.
    const auto address = [&](const QString &prefix) {
        const QString code
            = prefix == QLatin1String("Adress") ? QStringLiteral("Adress_Link_Code") : QStringLiteral("Yehu_Link_Code");
        QList<Field> fields;
        const QList<std::pair<QString, QString>> places
            = { { QStringLiteral("Country"), QStringLiteral("国家/地区：") },
                  { QStringLiteral("Section"), QStringLiteral("省/自治区：") },
                  { QStringLiteral("City"), QStringLiteral("城市/镇/乡：") },
                  { QStringLiteral("Area"), QStringLiteral("区域：") },
                  { QStringLiteral("Small_Area"), QStringLiteral("道路：") } };
        for (const auto &[place, caption] : places) {
            const QString column = prefix + QLatin1Char('_') + place;
            // The road allows 50 characters and the other places 30. For example, Adress_City and
            // Adress_City_PY both get 30.
            const int limit = place == QLatin1String("Small_Area") ? 50 : 30;
            fields << Field { column, caption, limit } << initialsField(column, limit);
        }
        fields << Field { prefix + QStringLiteral("_Detail"), QStringLiteral("详细地址："), 200, FieldKind::MultiLine }
               << Field { code, QStringLiteral("邮政编码："), 20 };
        return fields;
    };
    // The work sub-tabs get keyboard accelerators; the home sub-tabs get none.
    const auto subTabs = [this](QWidget *basic, QWidget *addresses, bool accelerators) {
        auto *tabs = new QTabWidget(m_tabs);
        tabs->addTab(basic, accelerators ? QStringLiteral(" 基本信息(&B) ") : QStringLiteral(" 基本信息 "));
        tabs->addTab(addresses, accelerators ? QStringLiteral(" 地址信息(&A) ") : QStringLiteral(" 地址信息 "));
        return tabs;
    };

    // 个人: the plain fields first, then the rows with their own widgets.
    auto *personal = buildPage(
        { { QStringLiteral("Link_men"), QStringLiteral("姓名："), 30 }, initialsField(QStringLiteral("Link_men"), 30) },
        m_tabs);
    // buildPage always installs a QGridLayout on the page, so this cast holds.
    auto *grid = static_cast<QGridLayout *>(personal->layout());
    // buildPage put its stretch on row 2, just below the two name rows. It is cleared here because
    // more rows follow, and the stretch is set again after the last row.
    grid->setRowStretch(2, 0);
    int row = 2;
    m_sex = new QComboBox(personal);
    m_sex->setObjectName(QStringLiteral("Sex"));
    // The combo index is the value stored in Sex. loadRow clamps it into this range.
    m_sex->addItems({ QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知") });
    grid->addWidget(new QLabel(QStringLiteral("性    别："), personal), row, 0);
    grid->addWidget(m_sex, row++, 1);

    // A birthday is stored only when the operator gives one: an invented date would have the
    // scheduler greet a customer on the wrong day.
    m_birthdayKnown = new QCheckBox(QStringLiteral("出生日期："), personal);
    m_birthdayKnown->setObjectName(QStringLiteral("Birthday_Known"));
    m_birthday = new QDateEdit(personal);
    m_birthday->setObjectName(QStringLiteral("Birthday"));
    m_birthday->setCalendarPopup(true);
    m_birthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date is editable only while the box is ticked. When the box is unticked, fieldValues
    // writes a null QDate.
    connect(m_birthdayKnown, &QCheckBox::toggled, m_birthday, &QWidget::setEnabled);
    grid->addWidget(m_birthdayKnown, row, 0);
    grid->addWidget(m_birthday, row++, 1);

    const QList<Field> numbers = { { QStringLiteral("Link_Tel"), QStringLiteral("移动电话："), 20, FieldKind::Line,
                                       A::Call, QStringLiteral("移动电话") },
        { QStringLiteral("Link_Call"), QStringLiteral("传呼机："), 20, FieldKind::Line, A::Call,
            QStringLiteral("传呼机") },
        { QStringLiteral("Email1"), QStringLiteral("默认邮箱："), 30, FieldKind::Line, A::Mail },
        { QStringLiteral("Email2"), QStringLiteral("备用邮箱："), 30, FieldKind::Line, A::Mail },
        { QStringLiteral("Link_Http"), QStringLiteral("个人主页："), 50, FieldKind::Line, A::Browse } };
    // Continues counting rows after the birthday row.
    row = addFields(grid, row, numbers);
    auto *mobileButtons = new QHBoxLayout;
    QPushButton *sms = button(QStringLiteral("发短信(&S)"), QStringLiteral("Link_Tel_SMS"));
    QPushButton *locate = button(QStringLiteral("开户地"), QStringLiteral("Link_Tel_Locate"));
    mobileButtons->addStretch(1);
    mobileButtons->addWidget(sms);
    mobileButtons->addWidget(locate);
    // Spans all three columns on the row after the home page row.
    grid->addLayout(mobileButtons, row++, 0, 1, 3);
    connect(sms, &QPushButton::clicked, this, &Frm_Link_info::sendMessage);
    connect(locate, &QPushButton::clicked, this, [this] { locateNumber(text(QStringLiteral("Link_Tel"))); });
    // mobileChanged controls the SMS, call and locate buttons and the mobile number's text colour.
    connect(m_lines.value(QStringLiteral("Link_Tel")), &QLineEdit::textChanged, this, &Frm_Link_info::mobileChanged);

    m_view = new QComboBox(personal);
    m_view->setObjectName(QStringLiteral("Link_View"));
    m_view->setEditable(true);
    // With NoInsert, typed text adds no items, but fieldValues still reads it through currentText.
    m_view->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(new QLabel(QStringLiteral("显示："), personal), row, 0);
    grid->addWidget(m_view, row++, 1);

    m_directory = new QLineEdit(personal);
    m_directory->setObjectName(QStringLiteral("Link_List"));
    // Read-only, so the directory changes only through setDirectory: from startAdd, from
    // startEdit, or from the choose button.
    m_directory->setReadOnly(true);
    m_directory->setStyleSheet(QStringLiteral("background-color: #dcffdc"));
    QPushButton *choose = button(QStringLiteral("…"), QStringLiteral("Link_List_Choose"));
    connect(choose, &QPushButton::clicked, this, &Frm_Link_info::chooseDirectory);
    grid->addWidget(new QLabel(QStringLiteral("目录："), personal), row, 0);
    grid->addWidget(m_directory, row, 1);
    grid->addWidget(choose, row++, 2);

    QPushButton *categories = button(QStringLiteral("类别"), QStringLiteral("Link_Sort_Choose"));
    auto *sort = new QLineEdit(personal);
    sort->setObjectName(QStringLiteral("Link_Sort"));
    // Link_Sort is not built by addFields, so it is registered by hand. This lets text,
    // fieldValues, clearFields, loadRow and chooseCategories treat it like any other line.
    m_lines.insert(sort->objectName(), sort);
    m_limits.insert(sort->objectName(), new TypingLimit(30, sort));
    connect(categories, &QPushButton::clicked, this, &Frm_Link_info::chooseCategories);
    grid->addWidget(categories, row, 0);
    grid->addWidget(sort, row++, 1);

    m_private = new QCheckBox(QStringLiteral("私人性"), personal);
    m_private->setObjectName(QStringLiteral("Personally"));
    grid->addWidget(m_private, row++, 1);
    // The stretch goes after the last row, as buildPage does for the other pages.
    grid->setRowStretch(row, 1);

    QWidget *homeBasic
        = buildPage({ { QStringLiteral("Link_Tel1"), QStringLiteral("默认电话："), 20, FieldKind::Line, A::Call,
                          QStringLiteral("家庭默认电话") },
                        { QStringLiteral("Link_Tel2"), QStringLiteral("备用电话："), 20, FieldKind::Line, A::Call,
                            QStringLiteral("家庭备用电话") },
                        { QStringLiteral("Fax"), QStringLiteral("传真："), 20, FieldKind::Line, A::Call,
                            QStringLiteral("家庭传真") },
                        { QStringLiteral("Homeworker"), QStringLiteral("家庭成员："), 0, FieldKind::MultiLine },
                        { QStringLiteral("Remark"), QStringLiteral("附注："), 0, FieldKind::MultiLine } },
            m_tabs);
    QWidget *homeAddress = buildPage(address(QStringLiteral("Adress")), m_tabs);

    QWidget *workBasic
        = buildPage({ { QStringLiteral("Yehu_Unit"), QStringLiteral("单位名称："), 50 },
                        initialsField(QStringLiteral("Yehu_Unit"), 50),
                        { QStringLiteral("Yehu_Part"), QStringLiteral("所在部门："), 50 },
                        initialsField(QStringLiteral("Yehu_Part"), 50),
                        { QStringLiteral("Yehu_Duty"), QStringLiteral("担任职务："), 50 },
                        { QStringLiteral("Yehu_Tel1"), QStringLiteral("默认电话："), 20, FieldKind::Line, A::Call,
                            QStringLiteral("单位默认电话") },
                        { QStringLiteral("Yehu_Tel2"), QStringLiteral("备用电话："), 20, FieldKind::Line, A::Call,
                            QStringLiteral("单位备用电话") },
                        { QStringLiteral("Yehu_Tel3"), QStringLiteral("备用电话："), 20, FieldKind::Line, A::Call,
                            QStringLiteral("单位备用电话") },
                        { QStringLiteral("Yehu_Fax"), QStringLiteral("传真："), 20, FieldKind::Line, A::Call,
                            QStringLiteral("单位传真") },
                        { QStringLiteral("Yehu_Http"), QStringLiteral("公司网站："), 50, FieldKind::Line, A::Browse } },
            m_tabs);
    QWidget *workAddress = buildPage(address(QStringLiteral("Yehu")), m_tabs);
    QWidget *other = buildPage(
        { { QStringLiteral("Other_Remark"), QStringLiteral("附注："), 140, FieldKind::MultiLine } }, m_tabs);

    // The page order must match the notes list set up in the constructor.
    m_tabs->addTab(personal, tabCaption(QStringLiteral("个人(&I)")));
    m_tabs->addTab(subTabs(homeBasic, homeAddress, false), tabCaption(QStringLiteral("住宅(&H)")));
    m_tabs->addTab(subTabs(workBasic, workAddress, true), tabCaption(QStringLiteral("业务(&O)")));
    m_tabs->addTab(other, tabCaption(QStringLiteral("其他(&E)")));

    // Leaving a field with initials fills them; the name and the unit also offer display names.
    for (const QString &column : ContactTables::initialsSourceColumns()) {
        QLineEdit *line = m_lines.value(column);
        connect(line, &QLineEdit::editingFinished, this, [this, column] { initialsOf(column); });
    }
    connect(m_lines.value(QStringLiteral("Link_men")), &QLineEdit::editingFinished, this, &Frm_Link_info::nameLeft);
    connect(m_lines.value(QStringLiteral("Yehu_Unit")), &QLineEdit::editingFinished, this, &Frm_Link_info::unitLeft);
}

// Limited editors are emptied through their TypingLimit, and the remaining plain-text editors are
// cleared directly. The home page fields get back their prefix. The birthday date is set but left
// unticked and disabled.
void Frm_Link_info::clearFields()
{
    for (auto it = m_limits.cbegin(); it != m_limits.cend(); ++it)
        it.value()->load(QString());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (!m_limits.contains(it.key()))
            it.value()->clear();
    }
    for (const QString &column : { QStringLiteral("Link_Http"), QStringLiteral("Yehu_Http") })
        m_limits.value(column)->load(HomePagePrefix);
    m_sex->setCurrentIndex(ContactTables::UnknownSex);
    // The date is set to today so that the picker opens near today once the operator ticks the
    // box.
    m_birthday->setDate(Clock::today());
    m_birthdayKnown->setChecked(false);
    m_birthday->setEnabled(false);
    m_view->clear();
    m_private->setChecked(false);
    m_tabs->setCurrentIndex(0);
    // Called directly so the mobile buttons and colour are refreshed without relying on a change
    // signal.
    mobileChanged();
}

// An id below 0 means no directory is chosen. The name is blanked and save refuses until one is
// picked.
void Frm_Link_info::setDirectory(qint64 id, const QString &name)
{
    m_directoryId = id;
    m_directory->setText(id < 0 ? QString() : name);
}

// m_contactId 0 marks an add. The given number goes into the mobile field, and the directory may
// be chosen freely.
void Frm_Link_info::startAdd(qint64 directoryId, const QString &directoryName, const QString &number)
{
    clearFields();
    m_contactId = 0;
    setDirectory(directoryId, directoryName);
    m_limits.value(QStringLiteral("Link_Tel"))->load(number);
    m_buttons.value(QStringLiteral("Link_List_Choose"))->setEnabled(true);
    m_ok->setEnabled(true);
    setNeighbours(false, false);
}

bool Frm_Link_info::startEdit(qint64 contactId)
{
    ContactTables tables(m_context.db);
    const QVariantMap row = tables.row(contactId);
    // The call fails, leaving the form untouched, when the id has no row or the row is not a
    // contact row, such as a directory row.
    if (row.isEmpty() || row.value(QStringLiteral("UNIT_list")).toInt() != ContactTables::ContactRow)
        return false;
    clearFields();
    m_contactId = contactId;
    loadRow(row);

    // The contact stays in its own directory: the caller's selection may be anywhere.
    const qint64 parent = row.value(QStringLiteral("UNIT_Relative")).toLongLong();
    // The root needs no lookup. Any other parent counts only if its row exists and is a directory
    // row.
    const QVariantMap parentRow = parent == ContactTables::RootId ? QVariantMap() : tables.row(parent);
    const bool parentFound = parent == ContactTables::RootId
        || parentRow.value(QStringLiteral("UNIT_list")).toInt() == ContactTables::DirectoryRow;
    setDirectory(
        parent, parent == ContactTables::RootId ? RootName : parentRow.value(QStringLiteral("Link_men")).toString());
    // A contact whose directory is gone could never be saved: let the operator choose another.
    if (!parentFound)
        setDirectory(-1, QString());
    // The choose button is enabled only when the parent is missing, so a contact whose directory
    // exists keeps that directory.
    m_buttons.value(QStringLiteral("Link_List_Choose"))->setEnabled(!parentFound);
    m_ok->setEnabled(true);
    return true;
}

// Columns missing from the row load as empty strings, because an empty QVariant converts to an
// empty QString.
void Frm_Link_info::loadRow(const QVariantMap &row)
{
    for (auto it = m_limits.cbegin(); it != m_limits.cend(); ++it)
        it.value()->load(row.value(it.key()).toString());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        if (!m_limits.contains(it.key()))
            it.value()->setPlainText(row.value(it.key()).toString());
    }
    const int sex = row.value(QStringLiteral("Sex")).toInt();
    // A stored value outside Male to UnknownSex, for example 7, shows as unknown.
    m_sex->setCurrentIndex(
        sex >= ContactTables::Male && sex <= ContactTables::UnknownSex ? sex : ContactTables::UnknownSex);
    const QDate birthday = storedBirthday(row.value(QStringLiteral("Birthday")));
    m_birthdayKnown->setChecked(birthday.isValid());
    if (birthday.isValid())
        m_birthday->setDate(birthday);
    const QString view = row.value(QStringLiteral("Link_View")).toString();
    // clearFields emptied the combo before this, so the stored display name becomes its only item.
    // An empty name adds no item.
    if (!view.isEmpty())
        m_view->addItem(view);
    m_view->setCurrentText(view);
    // Personally holds an operator id (see fieldValues), so any nonzero value means private.
    m_private->setChecked(row.value(QStringLiteral("Personally")).toLongLong() != 0);
}

void Frm_Link_info::setNeighbours(bool hasPrevious, bool hasNext)
{
    m_previous->setEnabled(hasPrevious);
    m_next->setEnabled(hasNext);
}

// Line editors are searched first, then plain-text editors. An unknown column gives an empty
// string.
QString Frm_Link_info::text(const QString &column) const
{
    if (const QLineEdit *line = m_lines.value(column))
        return line->text();
    if (const QPlainTextEdit *plain = m_texts.value(column))
        return plain->toPlainText();
    return QString();
}

void Frm_Link_info::initialsOf(const QString &column)
{
    QLineEdit *initials = m_lines.value(column + QStringLiteral("_PY"));
    const QString source = text(column);
    // Without a pinyin converter in the context, the initials are cleared. The initials are
    // written through their TypingLimit, found by the editor's object name.
    m_limits.value(initials->objectName())->load(m_context.pinyin ? m_context.pinyin->HZtoSMEx(source) : QString());
}

// Each time the name field is left with text in it, the name is appended to the display choices
// and the first entry is selected.
void Frm_Link_info::nameLeft()
{
    const QString name = text(QStringLiteral("Link_men"));
    if (name.isEmpty())
        return;
    m_view->addItem(name);
    m_view->setCurrentIndex(0);
}

// Appends the unit and, when a display name is shown, both combinations of the two. For example,
// with "N" shown and unit "U", the items "U", "N(U)" and "U(N)" are added. If the combo was empty,
// "U" becomes the current text.
void Frm_Link_info::unitLeft()
{
    const QString unit = text(QStringLiteral("Yehu_Unit"));
    if (unit.isEmpty())
        return;
    const QString shown = m_view->currentText();
    m_view->addItem(unit);
    if (!shown.isEmpty())
        m_view->addItems({ QStringLiteral("%1(%2)").arg(shown, unit), QStringLiteral("%1(%2)").arg(unit, shown) });
}

void Frm_Link_info::mobileChanged()
{
    QLineEdit *mobile = m_lines.value(QStringLiteral("Link_Tel"));
    const bool has = !mobile->text().isEmpty();
    for (const QString &name :
        { QStringLiteral("Link_Tel_SMS"), QStringLiteral("Link_Tel_Call"), QStringLiteral("Link_Tel_Locate") })
        m_buttons.value(name)->setEnabled(has);
    // Eleven characters: the length of a mobile number.
    QPalette palette = mobile->palette();
    // The count is of characters, spaces included, so a number with a space in it stays black.
    palette.setColor(QPalette::Text, mobile->text().size() == 11 ? QColor(Qt::blue) : QColor(Qt::black));
    mobile->setPalette(palette);
}

// Calling setText inside the textChanged handler fires textChanged again, but the text then has
// exactly the prefix length, so the reset does not repeat. For example, deleting one character of
// the prefix restores the whole prefix, places the cursor after it and disables browse.
void Frm_Link_info::homePageChanged(QLineEdit *edit, QPushButton *browse)
{
    if (edit->text().size() < HomePagePrefix.size()) {
        edit->setText(HomePagePrefix);
        edit->setCursorPosition(int(HomePagePrefix.size()));
    }
    browse->setEnabled(edit->text().size() > HomePagePrefix.size());
}

// Every registered editor is written under its column. The fixed keys that follow come from
// widgets outside the maps.
QVariantMap Frm_Link_info::fieldValues() const
{
    QVariantMap fields;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        fields.insert(it.key(), it.value()->text());
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        fields.insert(it.key(), it.value()->toPlainText());
    const qint64 op = m_context.session ? m_context.session->User_ID : 0;
    fields.insert(QStringLiteral("UNIT_Relative"), m_directoryId);
    fields.insert(QStringLiteral("Sex"), m_sex->currentIndex());
    fields.insert(QStringLiteral("Birthday"), m_birthdayKnown->isChecked() ? m_birthday->date() : QDate());
    fields.insert(QStringLiteral("Link_List"), m_directory->text());
    // When private, the current operator's User_ID is stored (0 without a session); otherwise 0 is
    // stored.
    fields.insert(QStringLiteral("Personally"), m_private->isChecked() ? op : 0);
    // The display name never stays empty: what the operator chose, else the name, else the unit.
    const QString name = text(QStringLiteral("Link_men"));
    const QString unit = text(QStringLiteral("Yehu_Unit"));
    const QString view = m_view->currentText();
    fields.insert(
        QStringLiteral("Link_View"), !view.trimmed().isEmpty() ? view : (!name.trimmed().isEmpty() ? name : unit));
    return fields;
}

// Checks run first, and each one shows a prompt and keeps the dialog open. The wait cursor is
// restored before any further prompt. On success the ids are recorded, contactSaved is emitted,
// the tree is rebuilt and the dialog accepts.
void Frm_Link_info::save()
{
    Prompt &prompt = *m_context.prompt;
    // At least one of name and unit must be non-blank after trimming.
    if (text(QStringLiteral("Link_men")).trimmed().isEmpty() && text(QStringLiteral("Yehu_Unit")).trimmed().isEmpty()) {
        prompt.information(this, QStringLiteral("姓名与单位必须填写其中的一个！"));
        return;
    }
    if (m_directoryId < 0) {
        prompt.information(this, QStringLiteral("请选择一个目录！"));
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ContactTables tables(m_context.db);
    QVariantMap fields = fieldValues();
    const bool adding = m_contactId == 0;
    qint64 id = m_contactId;
    bool saved = false;
    if (adding) {
        // The creating operator's User_ID is set only when adding; updates leave it out.
        fields.insert(QStringLiteral("User_ID"), m_context.session ? m_context.session->User_ID : 0);
        id = tables.addContact(fields);
        // addContact reports success as an id above 0.
        saved = id > 0;
    } else {
        saved = tables.updateContact(id, fields);
    }
    QGuiApplication::restoreOverrideCursor();
    if (!saved) {
        // When the update fails without an error message, the contact is taken to no longer exist.
        const QString reason = tables.lastError().isEmpty() ? QStringLiteral("该联系人已不存在。") : tables.lastError();
        prompt.error(this, QStringLiteral("联系人资料没有保存：%1").arg(reason));
        return;
    }
    m_contactId = id;
    m_savedId = id;
    emit contactSaved(id, adding);
    if (m_context.contacts)
        m_context.contacts->rebuildContactTree();
    accept();
}

// Opens the message editor with a single recipient made of the name and the trimmed mobile number.
void Frm_Link_info::sendMessage()
{
    if (!m_editor) {
        m_context.prompt->information(this, NotProvided);
        return;
    }
    RecipientList::Row row;
    row.name = text(QStringLiteral("Link_men"));
    row.number = text(QStringLiteral("Link_Tel")).trimmed();
    m_editor->openWithRecipients({ row });
}

void Frm_Link_info::sendMail(const QString &column)
{
    // A link is built for this field's single address. An invalid link means no usable address was
    // found.
    const QUrl link = MailLink::linkTo({ text(column) });
    if (!link.isValid()) {
        m_context.prompt->message(this, QStringLiteral("所选的收件人中，都找不到有效的电子邮件地址。"),
            Prompt::Icon::Information, QStringLiteral("无效电子邮件地址"));
        return;
    }
    openUrl(link);
}

void Frm_Link_info::browse(const QString &column)
{
    // Only web pages: a "file:" or any other scheme typed or imported here is not handed on.
    const QUrl url(text(column).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_context.prompt->warning(this, QStringLiteral("只能浏览以 http:// 或 https:// 开头的网址！"));
        return;
    }
    openUrl(url);
}

void Frm_Link_info::openUrl(const QUrl &url)
{
    // When no program opens the link, a warning is shown instead.
    const bool opened = m_context.openLink(url);
    if (!opened)
        m_context.prompt->warning(this, QStringLiteral("找不到可以打开该地址的程序。"));
}

void Frm_Link_info::dial(const QString &label, const QString &number)
{
    if (m_context.numbers)
        m_context.numbers->dial(this, text(QStringLiteral("Link_men")), { { label, number.trimmed() } });
    else
        m_context.prompt->information(this, NotProvided);
}

void Frm_Link_info::locateNumber(const QString &number)
{
    if (m_context.numbers)
        m_context.numbers->locateNumber(this, number.trimmed());
    else
        m_context.prompt->information(this, NotProvided);
}

void Frm_Link_info::chooseDirectory()
{
    DirectoryActions actions(m_context, this, DirectoryActions::Caller::AddressBook);
    // A cancelled choice leaves the current directory unchanged.
    if (const std::optional<DirectoryActions::Choice> choice = actions.chooseDirectory(DirectoryActions::ChooseCaption))
        setDirectory(choice->id, choice->name);
}

void Frm_Link_info::chooseCategories()
{
    ContactTables tables(m_context.db);
    Frm_Linker_Sort chooser(tables, *m_context.prompt, this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString chosen = chooser.sortText();
    // An empty choice keeps the existing categories. A non-empty one is loaded through the field's
    // TypingLimit, like any other load.
    if (!chosen.isEmpty())
        m_limits.value(QStringLiteral("Link_Sort"))->load(chosen);
}
