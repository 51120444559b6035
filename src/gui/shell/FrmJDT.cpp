#include "FrmJDT.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// 5360 × 1700 twips at 15 twips per pixel; a row taller with the cancel button.
constexpr QSize kSize(357, 113);
constexpr int kCancelRow = 38;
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
    m_cancel->setObjectName(QStringLiteral("ComCancel"));
    m_cancel->hide();
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &FrmJDT::cancel);
    setFixedSize(kSize);
}

void FrmJDT::setCancellable(bool on)
{
    m_cancel->setVisible(on);
    setWindowModality(on ? Qt::ApplicationModal : Qt::NonModal);
    setFixedSize(on ? kSize + QSize(0, kCancelRow) : kSize);
}

void FrmJDT::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    setText(QStringLiteral("正在取消……"));
    emit cancelRequested();
}

void FrmJDT::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_cancel->isVisible()) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

FrmJDT::~FrmJDT()
{
    releaseMainWindow();
}

void FrmJDT::start(const QString &text, int maximum)
{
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
    m_bar->setValue(qBound(0, value, m_bar->maximum()));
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
