/*
 * Runs the number-location window: the constructor opens the reference data in the member locator,
 * builds six fields with their query buttons, and wires each button and each field's Enter key to
 * its query. Every query reads one field, asks the locator under a busy cursor, and hands the
 * answer to display. display either fills the place fields or tells the operator why there is
 * nothing to show. The number query also fills the card type, while the reverse queries clear the
 * number and card type, because their answer is a place rather than a number.
 */
#include "Frm_Linker_Adress.h"

#include "gui/shell/Prompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString InfoTitle = QStringLiteral("信息提示");
const QString NothingFound = QStringLiteral("抱歉！没有满足条件记录。");
const QString NumberTooShort = QStringLiteral("查询的手机号码长度至少必须是前7位");

// The hourglass while a query runs.
class BusyCursor final
{
public:
    // Override cursors stack in Qt; each object sets one level and its destructor removes exactly
    // that level, and copying is disabled so no second destructor can pop an extra level.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(BusyCursor)
};

// Buttons are not auto-default, so Enter in a field triggers no button through the dialog and only
// runs the query connected to that field's returnPressed.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The fields are made in the initializer list through field, which parents them to the dialog and
// filters their events; the QDialog base is already built by then, so this is a valid parent.
Frm_Linker_Adress::Frm_Linker_Adress(const QString &dataFile, Prompt &prompt, QWidget *parent)
    : QDialog(parent)
    , m_prompt(prompt)
    , m_number(field(QStringLiteral("TXT_TelNO")))
    , m_province(field(QStringLiteral("TXT_Province"), true))
    , m_city(field(QStringLiteral("TXT_City")))
    , m_telCode(field(QStringLiteral("TXT_TelCode")))
    , m_postalCode(field(QStringLiteral("TXT_PostalCode")))
    , m_simType(field(QStringLiteral("TXT_SimType"), true))
{
    setObjectName(QStringLiteral("Frm_Linker_Adress"));
    setWindowTitle(QStringLiteral("手机号码开户地查询"));

    // Digits only in the code fields; the number field also takes the "+", "-", spaces and
    // brackets people write numbers with, since a pasted "+86 139-1234-5678" is found too.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+\\-() ]*")), this));
    m_telCode->setValidator(new QRegularExpressionValidator(digits, this));
    m_telCode->setMaxLength(4);
    m_postalCode->setValidator(new QRegularExpressionValidator(digits, this));
    m_postalCode->setMaxLength(6);

    auto *numberQuery = button(QStringLiteral("查询"), QStringLiteral("Com_TelNO"), this);
    auto *cityQuery = button(QStringLiteral("反查"), QStringLiteral("Com_City"), this);
    auto *telCodeQuery = button(QStringLiteral("反查"), QStringLiteral("Com_TelCode"), this);
    m_postalQuery = button(QStringLiteral("反查"), QStringLiteral("Com_PostalCode"), this);
    auto *exit = button(QStringLiteral("退出(&X)"), QStringLiteral("Com_Exit"), this);

    // The reference data is built from a source that has no postal codes.
    const QString noPostal = QStringLiteral("号码资料中没有邮政编码，无法按邮政编码反查");
    m_postalQuery->setEnabled(false);
    m_postalQuery->setToolTip(noPostal);
    m_postalCode->setReadOnly(true);
    m_postalCode->setToolTip(noPostal);

    auto *grid = new QGridLayout;
    // A null query button leaves column 2 empty: the province and card type fields are read-only
    // results with no look-up of their own.
    const struct
    {
        const char *label;
        QLineEdit *edit;
        QPushButton *query;
    } rows[] = {
        { "手机号码：", m_number, numberQuery },
        { "省　　份：", m_province, nullptr },
        { "城　　市：", m_city, cityQuery },
        { "长途区号：", m_telCode, telCodeQuery },
        { "邮政编码：", m_postalCode, m_postalQuery },
        { "SIM卡类型：", m_simType, nullptr },
    };
    int row = 0;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
        grid->addWidget(r.edit, row, 1);
        if (r.query)
            grid->addWidget(r.query, row, 2);
        ++row;
    }

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Label_Note"));
    m_note->setWordWrap(true);
    // The locator stays open for the window's life; on failure the note shows its error, which
    // display also quotes when an answer is Unavailable.
    if (m_locator.open(dataFile))
        m_note->setText(QStringLiteral("注：共收录 %1 个号码段记录").arg(m_locator.counts().segments));
    else
        m_note->setText(m_locator.error());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_note, 1);
    bottom->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    connect(numberQuery, &QPushButton::clicked, this, &Frm_Linker_Adress::queryNumber);
    connect(cityQuery, &QPushButton::clicked, this, &Frm_Linker_Adress::queryCity);
    connect(telCodeQuery, &QPushButton::clicked, this, &Frm_Linker_Adress::queryTelCode);
    connect(m_number, &QLineEdit::returnPressed, this, &Frm_Linker_Adress::queryNumber);
    connect(m_city, &QLineEdit::returnPressed, this, &Frm_Linker_Adress::queryCity);
    connect(m_telCode, &QLineEdit::returnPressed, this, &Frm_Linker_Adress::queryTelCode);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    setFixedWidth(360);
    // The height is taken from the finished layout, so the window is fixed at exactly the height
    // its rows need and at 360 pixels wide.
    setFixedHeight(sizeHint().height());
}

QLineEdit *Frm_Linker_Adress::field(const QString &name, bool readOnly)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    edit->installEventFilter(this);
    return edit;
}

bool Frm_Linker_Adress::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a field selects its whole text; after the click that placed the cursor.
    if (event->type() == QEvent::FocusIn) {
        // The zero-delay timer runs selectAll after the focusing mouse press has been handled;
        // done at once, the press would place the cursor and drop the selection.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void Frm_Linker_Adress::setNumber(const QString &number)
{
    m_number->setText(number);
}

void Frm_Linker_Adress::queryNumber()
{
    NumberLocator::Answer answer;
    {
        // The busy cursor lives only around the look-up, so it is gone before display opens any
        // message.
        const BusyCursor busy;
        answer = m_locator.byNumber(m_number->text());
    }
    // Only a number query has a card type to show.
    if (display(answer))
        m_simType->setText(answer.location.simType);
}

void Frm_Linker_Adress::queryCity()
{
    if (m_city->text().trimmed().isEmpty()) {
        warn(QStringLiteral("请输入查询城市名称"), m_city);
        return;
    }
    NumberLocator::Answer answer;
    {
        const BusyCursor busy;
        answer = m_locator.byCity(m_city->text());
    }
    if (display(answer)) {
        // A reverse answer describes a place, so a number and card type left from an earlier query
        // would no longer match it.
        m_number->clear();
        m_simType->clear();
    }
}

void Frm_Linker_Adress::queryTelCode()
{
    // With digits only and at most four characters, the accepted lengths are three and four: "10"
    // is refused here, while "010" goes to the locator.
    if (m_telCode->text().size() <= 2) {
        warn(QStringLiteral("查询的长途区号长度必须在3位以上"), m_telCode);
        return;
    }
    NumberLocator::Answer answer;
    {
        const BusyCursor busy;
        answer = m_locator.byTelCode(m_telCode->text());
    }
    if (display(answer)) {
        m_number->clear();
        m_simType->clear();
    }
}

bool Frm_Linker_Adress::display(const NumberLocator::Answer &answer)
{
    switch (answer.status) {
    // The postal code is written too, even though its own query button is disabled.
    case NumberLocator::Status::Found:
        m_province->setText(answer.location.province);
        m_city->setText(answer.location.city);
        m_telCode->setText(answer.location.telCode);
        m_postalCode->setText(answer.location.postalCode);
        return true;
    case NumberLocator::Status::NotFound:
        m_prompt.message(this, NothingFound, Prompt::Icon::Information, InfoTitle);
        return false;
    // The warning is about the number's length, so focus goes back to the number field.
    case NumberLocator::Status::TooShort:
        warn(NumberTooShort, m_number);
        return false;
    case NumberLocator::Status::Unavailable:
        // With an error from the locator the message quotes it with a suffix; with none, a general
        // unreadable-data text is shown.
        m_prompt.message(this,
            m_locator.error().isEmpty() ? QStringLiteral("号码资料无法读取，不能查询。")
                                        : m_locator.error() + QStringLiteral("，不能查询。"),
            Prompt::Icon::Warning, InfoTitle);
        return false;
    }
    return false;
}

void Frm_Linker_Adress::warn(const QString &text, QLineEdit *focus)
{
    // Focus moves to the named field once the message call returns, so the operator can correct
    // the entry directly.
    m_prompt.message(this, text, Prompt::Icon::Warning, InfoTitle);
    focus->setFocus();
}
