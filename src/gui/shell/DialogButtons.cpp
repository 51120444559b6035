/*
 * Creates both buttons parented to the dialog and an unparented row holding them on the right,
 * which the dialog adds to its layout; only 取消 is wired here.
 */
#include "DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

DialogButtons::DialogButtons(QDialog *dialog)
    : ok(new QPushButton(QStringLiteral("确定(&Y)"), dialog))
    , cancel(new QPushButton(QStringLiteral("取消(&C)"), dialog))
    , row(new QHBoxLayout)
{
    ok->setObjectName(QStringLiteral("VsN_OK"));
    ok->setDefault(true);
    cancel->setObjectName(QStringLiteral("VsN_Cancel"));
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
