/*
 * Builds the fixed-size about window: the application icon on the left, the title, version and
 * contact text beside it, and an OK button that accepts the dialog. The version is made from the
 * three ShellTexts parts and shown both in the title bar and under the title.
 */
#include "AboutBox.h"

#include "IconSet.h"
#include "core/shell/ShellTexts.h"
#include "core/shell/Startup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Each arg fills the lowest remaining %n in turn, so the parts land as title, major, minor,
    // revision.
    setWindowTitle(QStringLiteral("关于　%1　V%2.%3.%4")
                       .arg(Startup::ApplicationTitle)
                       .arg(ShellTexts::VersionMajor)
                       .arg(ShellTexts::VersionMinor)
                       .arg(ShellTexts::VersionRevision));
    auto *picture = new QLabel(this);
    picture->setPixmap(IconSet::pixmap(IconSet::Application, 64));
    picture->setAlignment(Qt::AlignTop);

    auto *title = new QLabel(Startup::ApplicationTitle, this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    auto *version = new QLabel(QStringLiteral("V%1.%2.%3")
                                   .arg(ShellTexts::VersionMajor)
                                   .arg(ShellTexts::VersionMinor)
                                   .arg(ShellTexts::VersionRevision),
        this);
    auto *contact = new QLabel(QStringLiteral("莫维卡软件工作室\n"
                                              "网址：www.morvica.example\n"
                                              "电子邮件：support@morvica.example"),
        this);
    contact->setStyleSheet(QStringLiteral("color: #4a5260;"));
    // The contact lines can be selected and copied with the mouse but not edited.
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *ok = new QPushButton(QStringLiteral("确认(&O)"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addSpacing(12);
    text->addWidget(contact);
    text->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The size is frozen at the layout's hint, widened to at least 420 pixels; a hint of 380 by
    // 200 gives 420 by 200.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}
