#pragma once

#include <QStatusBar>

class QDateTime;
class QLabel;
class QToolButton;

// The main window's status bar: the full-screen and device buttons, four panels (the folder on
// view, summaries and hints, the date and time, the device state) and the operator logged in.
class MainStatusBar final : public QStatusBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainStatusBar)
public:
    static inline const QString ReadyText = QStringLiteral("就绪");

    explicit MainStatusBar(QWidget *parent = nullptr);

    // Panels 1 … 4, as the window has always numbered them.
    QString text(int panel) const;
    void showFolderName(const QString &text);
    // Panel 2: summaries and hints.
    void showStatus(const QString &text);
    // Panel 4: the device state.
    void showDeviceStatus(const QString &text);
    void showTime(const QDateTime &now);
    void showOperator(const QString &userName);
    // The full-screen button offers the other mode.
    void showMode(bool standard);

    QLabel *dateTime() const { return m_panels[2]; }
    QLabel *operatorLabel() const { return m_operator; }
    QToolButton *linkSet() const { return m_linkSet; }

signals:
    void fullScreenClicked();
    void linkSetClicked();

private:
    QLabel *m_panels[4] = {};
    QLabel *m_operator = nullptr;
    QToolButton *m_fullScreen = nullptr;
    QToolButton *m_linkSet = nullptr;
};
