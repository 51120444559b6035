/*
 * Offers a contact's numbers in an editable combo box, works out the digits to dial for the
 * current choice and hands them to the Dialer given at construction. setNumbers fills the box and
 * keeps the entry labels; dialString takes either an offered entry's stored number or the edited
 * text with a known label stripped; call refuses an empty result and reports a failed call through
 * the prompt. The call button is enabled only while the box holds non-blank text.
 */
#include "Frm_Call_Linker.h"

#include "core/base/SystemSettings.h"
#include "core/numbers/DialNumber.h"
#include "core/numbers/Dialer.h"
#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The role where each offered entry keeps its bare number, apart from the "label  number" text it
// shows.
constexpr int NumberRole = Qt::UserRole;

} // namespace

Frm_Call_Linker::Frm_Call_Linker(ShellContext &context, Dialer &dialer, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_dialer(dialer)
    , m_device(new QComboBox(this))
    , m_number(new QComboBox(this))
    , m_call(new QPushButton(QStringLiteral("呼叫"), this))
{
    setObjectName(QStringLiteral("Frm_Call_Linker"));
    setWindowTitle(QStringLiteral("拨号"));
    m_device->setObjectName(QStringLiteral("Combo1"));
    // Only this one device is listed at index 0; call dials only while it is chosen.
    m_device->addItem(QStringLiteral("Modem (通过固定电话呼叫)"));
    m_device->setCurrentIndex(0);
    m_number->setObjectName(QStringLiteral("Combo2"));
    m_number->setEditable(true);
    // NoInsert keeps typed text out of the list, so item indexes stay in step with m_labels.
    m_number->setInsertPolicy(QComboBox::NoInsert);
    m_number->setMinimumWidth(260);
    m_call->setObjectName(QStringLiteral("ComCall"));
    m_call->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("ComCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("拨号设备："), m_device);
    form->addRow(QStringLiteral("呼叫号码："), m_number);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_call);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window is fixed at the size the layout asks for and cannot be resized.
    setFixedSize(sizeHint());

    connect(m_call, &QPushButton::clicked, this, &Frm_Call_Linker::call);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_number, &QComboBox::currentTextChanged, this, &Frm_Call_Linker::updateCallButton);
    updateCallButton();
}

void Frm_Call_Linker::setNumbers(const QString &name, const QList<NumbersHook::DialEntry> &numbers)
{
    if (!name.trimmed().isEmpty())
        setWindowTitle(QStringLiteral("拨号器  <%1>").arg(name.trimmed()));
    m_number->clear();
    m_labels.clear();
    for (const NumbersHook::DialEntry &entry : numbers) {
        m_labels.append(entry.label);
        m_number->addItem(QStringLiteral("%1  %2").arg(entry.label, entry.number), entry.number);
    }
    // With no numbers the box has no current item and the call button ends up disabled.
    m_number->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
    updateCallButton();
}

void Frm_Call_Linker::updateCallButton()
{
    m_call->setEnabled(!m_number->currentText().trimmed().isEmpty());
}

QString Frm_Call_Linker::dialString() const
{
    // An offered entry dials its number, not its label; an entry the operator edited ("4" added to
    // "家庭电话2  010-12345678") dials what is left once its label is dropped.
    const int index = m_number->currentIndex();
    // The shown text equals the current item's text only while the operator has not edited it.
    const bool offered = index >= 0 && m_number->currentText() == m_number->itemText(index);
    return DialNumber::dialString(
        offered ? m_number->itemData(index, NumberRole).toString() : m_number->currentText(), m_labels);
}

void Frm_Call_Linker::call()
{
    const QString digits = dialString();
    // A choice with no dialable digits is refused with the sound cue, when sounds exist, and a
    // warning; the dialler is never reached.
    if (digits.isEmpty()) {
        if (m_context.sounds)
            m_context.sounds->play(SoundCues::Muff, m_context.settings && m_context.settings->AUTO_PLAY_WAVE);
        m_context.prompt->warning(this, QStringLiteral("无法拨号：所选号码中没有可拨的数字。"));
        return;
    }
    // Any device other than the first returns without dialling or a message.
    if (m_device->currentIndex() != 0)
        return;
    const Dialer::Result result = m_dialer.call(digits);
    if (!result.placed)
        m_context.prompt->warning(this, QStringLiteral("无法拨号：%1").arg(result.reason));
}
