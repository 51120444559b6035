#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QProgressBar;

// The progress window that long loops show while they work. While it is shown the main window
// takes no input; unloading it (close, or destroying it) gives the input back.
class FrmJDT final : public QWidget
{
    Q_OBJECT
public:
    // `mainWindow` is disabled while this window is shown.
    explicit FrmJDT(QWidget *mainWindow);
    ~FrmJDT() override;

    // Shows the window above all others, centred, with the bar at 0 of `maximum`.
    void start(const QString &text, int maximum);
    void setText(const QString &text);
    void setMaximum(int maximum);
    void setValue(int value);
    void unload();
    // A "取消" button for work that can stop early (hidden unless asked for); cancelled() tells
    // whether it was pressed since start().
    void setCancellable(bool cancellable);
    bool cancelled() const { return m_cancelled; }
    QPushButton *CmdCancel() const { return m_cancel; }

    QLabel *TStxt() const { return m_text; }
    QProgressBar *ProgressBar1() const { return m_bar; }

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void releaseMainWindow();

    QPointer<QWidget> m_mainWindow;
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_holding = false;
    bool m_cancelled = false;
};
