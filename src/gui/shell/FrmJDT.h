#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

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
    // Offers "取消" (Esc does the same) for work that can stop early; the window then takes input
    // over a modal caller. Call before start().
    void setCancellable(bool on);
    bool cancelled() const { return m_cancelled; }

    QLabel *TStxt() const { return m_text; }
    QProgressBar *ProgressBar1() const { return m_bar; }
    QPushButton *ComCancel() const { return m_cancel; }

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void releaseMainWindow();
    void cancel();

    QPointer<QWidget> m_mainWindow;
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_holding = false;
    bool m_cancelled = false;
};
