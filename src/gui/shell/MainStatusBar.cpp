/*
 * Builds every status-bar widget once in the constructor; the other methods only change their
 * text, tooltips and icons. The two auto-raised tool buttons pass their clicks on as this class's
 * own signals. Panels 1 and 2 are ordinary widgets on the left, and panel 2 takes the spare width.
 * Panels 4 and 3 and the operator label are added in that order as permanent widgets on the right,
 * so QStatusBar::showMessage never covers them.
 */
#include "MainStatusBar.h"

#include "IconSet.h"
#include "core/shell/ShellTexts.h"

#include <QLabel>
#include <QToolButton>

MainStatusBar::MainStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("SBar"));
    setSizeGripEnabled(true);

    // Each button is added on the left in creation order and never takes keyboard focus, so
    // tabbing skips the status bar.
    auto button = [this](const char *name, int icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(IconSet::icon(icon));
        b->setToolTip(tip);
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus);
        addWidget(b);
        return b;
    };
    m_fullScreen = button("Full_Screen", IconSet::FullScreen, QStringLiteral("全屏模式"));
    m_linkSet = button("Link_Set", IconSet::ToolDevice, QStringLiteral("连接GSM/CDMA设备"));
    connect(m_fullScreen, &QToolButton::clicked, this, &MainStatusBar::fullScreenClicked);
    connect(m_linkSet, &QToolButton::clicked, this, &MainStatusBar::linkSetClicked);

    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("SBarPanel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        m_panels[i] = panel;
    }
    // Replaces the name "SBarPanel3" given in the loop; the array index stays 2.
    m_panels[2]->setObjectName(QStringLiteral("Date_Time"));
    m_panels[0]->setMinimumWidth(90);
    m_panels[1]->setText(ReadyText);
    // A long hint is cut at the panel's edge rather than widening the window.
    m_panels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_panels[3]->setMinimumWidth(150);
    addWidget(m_panels[0]);
    addWidget(m_panels[1], 1);
    addPermanentWidget(m_panels[3]);
    // Added after panel 4, so on screen the device state stands to the left of the date and time,
    // although its number is higher.
    addPermanentWidget(m_panels[2]);

    m_operator = new QLabel(ShellTexts::operatorLabel(QString()), this);
    m_operator->setObjectName(QStringLiteral("OP"));
    m_operator->setContentsMargins(6, 0, 6, 0);
    m_operator->setMinimumWidth(130);
    addPermanentWidget(m_operator);
}

QString MainStatusBar::text(int panel) const
{
    // Panel numbers are 1-based, so text(3) reads m_panels[2], the date and time; any number
    // outside 1 … 4 gives an empty string.
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

void MainStatusBar::showFolderName(const QString &text)
{
    m_panels[0]->setText(text);
}

void MainStatusBar::showStatus(const QString &text)
{
    m_panels[1]->setText(text);
}

void MainStatusBar::showDeviceStatus(const QString &text)
{
    m_panels[3]->setText(text);
}

void MainStatusBar::showTime(const QDateTime &now)
{
    m_panels[2]->setText(ShellTexts::dateTimeText(now));
}

void MainStatusBar::showOperator(const QString &userName)
{
    m_operator->setText(ShellTexts::operatorLabel(userName));
}

void MainStatusBar::showMode(bool standard)
{
    // standard is the mode now shown, so true offers full screen and false offers the standard
    // mode.
    m_fullScreen->setToolTip(standard ? QStringLiteral("全屏模式") : QStringLiteral("标准模式"));
    m_fullScreen->setIcon(IconSet::icon(standard ? IconSet::FullScreen : IconSet::StandardMode));
}
