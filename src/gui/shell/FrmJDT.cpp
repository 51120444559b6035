/*
 * Shows a tool window above the others, centred on the primary screen, and disables the main
 * window while it is shown. start resets the cancel state and the bar, then shows the window.
 * m_holding records that this window did the disabling, so releaseMainWindow gives input back only
 * then and only once, whether reached from closeEvent or from the destructor. A press of the
 * cancel button sets m_cancelled, emits cancelRequested and disables the button until the next
 * start.
 */
#include "FrmJDT.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// 5360 × 1700 twips at 15 twips per pixel.
constexpr QSize kSize(357, 113);
} // namespace

FrmJDT::FrmJDT(QWidget *mainWindow)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_mainWindow(mainWindow)
    , m_text(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("FrmJDT"));
    setWindowTitle(QStringLiteral("进度提示"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    m_text->setObjectName(QStringLiteral("TStxt"));
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setTextVisible(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    m_cancel->setObjectName(QStringLiteral("CmdCancel"));
    m_cancel->hide();
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancel->setEnabled(false);
        emit cancelRequested();
    });
    setFixedSize(kSize);
}

FrmJDT::~FrmJDT()
{
    releaseMainWindow();
}

void FrmJDT::start(const QString &text, int maximum)
{
    m_cancelled = false;
    m_cancel->setEnabled(true);
    m_bar->setValue(0);
    setText(text);
    setMaximum(maximum);
    show();
}

void FrmJDT::setText(const QString &text)
{
    m_text->setText(text);
}

void FrmJDT::setMaximum(int maximum)
{
    m_bar->setMaximum(qMax(0, maximum));
}

void FrmJDT::setValue(int value)
{
    // With a maximum of 100, setValue(150) shows 100 and setValue(-3) shows 0.
    m_bar->setValue(qBound(0, value, m_bar->maximum()));
}

void FrmJDT::setCancellable(bool cancellable)
{
    m_cancel->setVisible(cancellable);
    // The height grows by the button's height plus 10 for the layout spacing.
    setFixedSize(cancellable ? kSize + QSize(0, m_cancel->sizeHint().height() + 10) : kSize);
}

void FrmJDT::unload()
{
    close();
}

void FrmJDT::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
    // A second show does not disable the main window again; a QPointer that has gone null skips
    // this step.
    if (m_mainWindow && !m_holding) {
        m_holding = true;
        m_mainWindow->setEnabled(false);
    }
}

void FrmJDT::closeEvent(QCloseEvent *event)
{
    releaseMainWindow();
    QWidget::closeEvent(event);
}

void FrmJDT::releaseMainWindow()
{
    if (m_holding && m_mainWindow)
        m_mainWindow->setEnabled(true);
    m_holding = false;
}
