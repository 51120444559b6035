#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// The one-field phrase dialog of the common-phrase library: "添加短语" with an empty box, or
// "编辑短语" with the phrase. The operator types at most 140 characters; a longer phrase that is
// loaded stays whole (it may be shortened, never made longer), so editing never cuts what was there.
class Frm_Short_Linfo final : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_Short_Linfo(QWidget *parent = nullptr);

    void startAdd();
    void startEdit(const QString &phrase);
    QString text() const;
    // The most characters the box holds now.
    int limit() const { return m_limit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load(const QString &caption, const QString &label, const QString &text);
    void keepWithinLimit();

    QLabel *m_label;
    QPlainTextEdit *m_text;
    int m_limit = 0;
    bool m_trimming = false;
};
