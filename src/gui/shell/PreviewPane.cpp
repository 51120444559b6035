/*
 * Builds the preview pane shown under the message list: a head grid with the state button spanning
 * two rows beside the party and time captions and values, a separator line, and a read-only
 * content box that takes the remaining height. setCaptions chooses caption texts by folder;
 * showRow fills the values from a FolderRow through FolderModel's cell and hidden-value helpers,
 * and calls setCaptions itself for the deleted folder so its captions follow each shown row. clear
 * resets every value and the state icon, while clearContent empties only the text box.
 */
#include "PreviewPane.h"

#include "IconSet.h"
#include "MainMenus.h"
#include "core/store/FolderModel.h"
#include "core/store/FolderQuery.h"
#include "core/store/MessageCodes.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Caption for received rows: the constructor's default, the inbox, and received rows of the
// deleted folder.
QString receivedCaption()
{
    return QStringLiteral("发 件 人：");
}
// Caption for outgoing rows: every folder except the inbox, and outgoing rows of the deleted
// folder.
QString outgoingCaption()
{
    return QStringLiteral("收 件 人：");
}
} // namespace

// Until setCaptions is called, the pane shows the received captions.
PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent)
    , m_partyCaption(new QLabel(receivedCaption(), this))
    , m_party(new QLabel(this))
    , m_timeCaption(new QLabel(QStringLiteral("接收时间："), this))
    , m_time(new QLabel(this))
    , m_content(new QPlainTextEdit(this))
    , m_state(new QToolButton(this))
{
    setObjectName(QStringLiteral("SMSYL"));
    m_partyCaption->setObjectName(QStringLiteral("SMStxtFJR"));
    m_party->setObjectName(QStringLiteral("Label7"));
    m_timeCaption->setObjectName(QStringLiteral("SMStxtJSsj"));
    m_time->setObjectName(QStringLiteral("Label8"));
    m_content->setObjectName(QStringLiteral("SMStxt"));
    m_state->setObjectName(QStringLiteral("SMStype"));

    // Captions are dimmed and right-aligned so that each sits flush against its value in grid
    // column 2.
    for (QLabel *caption : { m_partyCaption, m_timeCaption }) {
        caption->setStyleSheet(QStringLiteral("color: #5a6270;"));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Values can be selected with the mouse for copying; the minimum width keeps a short value
    // from collapsing.
    for (QLabel *value : { m_party, m_time }) {
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(40);
    }
    QFont partyFont = m_party->font();
    partyFont.setBold(true);
    m_party->setFont(partyFont);
    m_content->setReadOnly(true);
    // Reached by Tab like the other panes: a caret shows the focus, the keys select and copy, and
    // Tab moves on instead of staying in the text.
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_content->setTabChangesFocus(true);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #fffef6; }"));
    m_state->setAutoRaise(true);
    m_state->setIconSize(QSize(28, 28));
    // InstantPopup opens the attached menu on any click of the button.
    m_state->setPopupMode(QToolButton::InstantPopup);
    m_state->setToolTip(QStringLiteral("标记状态为"));
    // Keeps the button out of the Tab order.
    m_state->setFocusPolicy(Qt::NoFocus);
    m_state->setIcon(IconSet::icon(IconSet::Status17));

    auto *head = new QWidget(this);
    head->setObjectName(QStringLiteral("SMSYLhead"));
    head->setAutoFillBackground(true);
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // The state button spans both rows of column 0; the stretch on column 2 gives the values all
    // spare width.
    grid->addWidget(m_state, 0, 0, 2, 1);
    grid->addWidget(m_partyCaption, 0, 1);
    grid->addWidget(m_party, 0, 2);
    grid->addWidget(m_timeCaption, 1, 1);
    grid->addWidget(m_time, 1, 2);
    grid->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(m_content, 1);
}

void PreviewPane::setCaptions(int folder, int rowType)
{
    // Inbox: sender and receive time. Deleted folder: rowType 0 gives the combined caption, types
    // up to MessageCodes::Replied read as received, larger ones as outgoing with a creation time.
    // Any other folder is outgoing.
    if (folder == FolderQuery::Inbox) {
        m_partyCaption->setText(receivedCaption());
        m_timeCaption->setText(QStringLiteral("接收时间："));
    } else if (folder == FolderQuery::Deleted) {
        if (rowType == 0) {
            m_partyCaption->setText(QStringLiteral("收/发件人："));
            m_timeCaption->setText(QStringLiteral("接收时间："));
        } else if (rowType <= MessageCodes::Replied) {
            // The deleted folder follows the shown row's type: received or outgoing.
            m_partyCaption->setText(receivedCaption());
            m_timeCaption->setText(QStringLiteral("接收时间："));
        } else {
            m_partyCaption->setText(outgoingCaption());
            m_timeCaption->setText(QStringLiteral("创建时间："));
        }
    } else {
        m_partyCaption->setText(outgoingCaption());
        m_timeCaption->setText(QStringLiteral("创建时间："));
    }
}

void PreviewPane::showRow(int folder, const FolderRow &row, int rowIcon, bool afterLoad)
{
    m_content->clear();
    // Only the deleted folder's captions depend on the row, and the row's readState serves as its
    // type; other folders keep whatever setCaptions last set.
    if (folder == FolderQuery::Deleted)
        setCaptions(folder, row.readState);

    using Column = FolderModel::Column;
    const QString partyText = FolderModel::cellText(folder, Column::PartyColumn, row);
    // The bracketed suffix needs the party column's hidden value to be "0", and is added only in
    // the inbox or in the deleted folder when the user chose the row. Example: party "A" with
    // content hidden value "B" shows "A ［B］".
    const bool nameShown = FolderModel::hiddenValue(folder, Column::PartyColumn, row) == QLatin1String("0");
    const bool showNumber
        = (folder == FolderQuery::Inbox || (folder == FolderQuery::Deleted && !afterLoad)) && nameShown;
    m_party->setText(showNumber
            ? QStringLiteral("%1 ［%2］").arg(partyText, FolderModel::hiddenValue(folder, Column::ContentColumn, row))
            : partyText);

    QString time = FolderModel::cellText(folder, Column::TimeColumn, row);
    // A timed message says when it goes, whichever way its row was reached.
    const QString due = folder == FolderQuery::Pending ? FolderModel::dueNote(row) : QString();
    if (!due.isEmpty())
        time += QStringLiteral("［%1］").arg(due);
    m_time->setText(time);
    m_content->setPlainText(FolderModel::cellText(folder, Column::ContentColumn, row));

    // A rowIcon of 19 wins; otherwise a TimedDaily row shows icon 7 and any other row the icon
    // numbered by its readState.
    const int icon = rowIcon == 19 ? 19 : row.readState == MessageCodes::TimedDaily ? 7 : row.readState;
    m_state->setIcon(IconSet::icon(icon));
}

void PreviewPane::clear()
{
    m_party->clear();
    m_time->clear();
    m_content->clear();
    // Same icon the constructor sets, so an empty pane looks like a fresh one.
    m_state->setIcon(IconSet::icon(IconSet::Status17));
}

void PreviewPane::clearContent()
{
    m_content->clear();
}

void PreviewPane::setStateMenu(QMenu *menu)
{
    MainMenus::attachDropDown(m_state, menu);
}
