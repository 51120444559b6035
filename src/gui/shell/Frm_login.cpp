/*
 * Builds the login dialog and checks a chosen operator's password. prepare must run before each
 * showing to refill the operator box from the table, each entry carrying its ID as item data.
 * confirm sends that ID, the typed password and the shared session to OperatorTable::login, and
 * accepts only on Ok. Focus is pulled to the password box whenever the window is shown or becomes
 * active. A painted banner sits above the form.
 */
#include "Frm_login.h"

#include "IconSet.h"
#include "Prompt.h"
#include "ShellContext.h"
#include "core/shell/OperatorTable.h"
#include "core/shell/ShellTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The heading band at the top of the window.
class LoginBanner final : public QWidget
{
public:
    explicit LoginBanner(QWidget *parent)
        : QWidget(parent)
    {
        // With a height of 72, the 48-pixel lock drawn at y 12 sits centred: (72 − 48) / 2 = 12.
        setFixedHeight(72);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Horizontal gradient running the full width of the band.
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(30, 78, 142));
        g.setColorAt(1, QColor(56, 124, 202));
        p.fillRect(rect(), g);
        p.drawPixmap(18, 12, IconSet::pixmap(IconSet::Lock, 48));
        QFont f = font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The text starts 80 in from the left, clear of the lock, which ends at 18 + 48 = 66.
        p.drawText(rect().adjusted(80, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("验证用户身份"));
    }
};
} // namespace

Frm_login::Frm_login(ShellContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
    , m_user(new QComboBox(this))
    , m_password(new QLineEdit(this))
    , m_ok(new QPushButton(QStringLiteral("确认"), this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("Frm_login"));
    setWindowTitle(ShellTexts::versionedTitle());
    setModal(true);
    m_user->setObjectName(QStringLiteral("User"));
    // Not editable: only names loaded from the table can be chosen, so every entry carries an ID.
    m_user->setEditable(false);
    m_password->setObjectName(QStringLiteral("mima"));
    m_password->setEchoMode(QLineEdit::Password);
    // "*" for every typed character, as the operators know it.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_ok->setObjectName(QStringLiteral("EnterOK"));
    m_cancel->setObjectName(QStringLiteral("VsN_Close"));
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(88);
    m_cancel->setMinimumWidth(88);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密　码："), m_password);
    m_user->setMinimumWidth(220);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(36, 20, 36, 18);
    body->addLayout(form);
    body->addSpacing(16);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new LoginBanner(this));
    layout->addLayout(body);
    // Keeps the natural height but makes the width at least 400, then fixes the size so the window
    // cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));

    connect(m_ok, &QPushButton::clicked, this, &Frm_login::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the password box presses the default button "确认".
}

void Frm_login::prepare()
{
    m_user->clear();
    for (const OperatorTable::Operator &op : OperatorTable(m_context.db).all())
        m_user->addItem(op.name, op.id);
    // Index -1 leaves no operator chosen, which confirm refuses until one is picked.
    m_user->setCurrentIndex(-1);
    m_password->clear();
}

void Frm_login::confirm()
{
    // Refuses when nothing is chosen or the chosen name is blank.
    if (m_user->currentIndex() < 0 || m_user->currentText().trimmed().isEmpty()) {
        m_context.prompt->information(this, QStringLiteral("请选择用户！"));
        return;
    }
    // The entry's ID, not its shown name: two operators may share a name in an old table.
    const OperatorTable::LoginResult result
        = OperatorTable(m_context.db).login(m_user->currentData().toLongLong(), m_password->text(), m_context.session);
    // Every result other than Ok gets the same message. The dialog stays open and focus returns to
    // the password box for another try.
    if (result != OperatorTable::LoginResult::Ok) {
        m_context.prompt->error(this, QStringLiteral("密码或用户名有误！"));
        m_password->setFocus();
        return;
    }
    // Closes with Accepted, the result the caller reads.
    accept();
}

void Frm_login::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The base handler runs first. Each time the window becomes active again, typing goes straight
    // to the password box.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_password->setFocus();
}

void Frm_login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set after the base handler has shown the window, so the password box is ready for typing at
    // once.
    m_password->setFocus();
}
