#include "Frm_SYSTEM.h"

#include "DatabaseGroup.h"
#include "DialogButtons.h"
#include "FittingScrollArea.h"
#include "Prompt.h"
#include "ScreenRoom.h"
#include "ShellContext.h"
#include "core/base/IniFile.h"
#include "core/base/SystemSettings.h"
#include "core/shell/AutoStartEntry.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/Startup.h"
#include "core/store/DatabaseSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>
#include <optional>

namespace {
struct Switch
{
    const char *name;
    const char *caption;
    const char *key;
};

constexpr Switch kSwitches[] = {
    { "Check1", "电脑启动时自动运行本软件(&A)", "AUTO_SOFT" },
    { "Check3", "最小化时只显示托盘(&T)", "AUTO_MINIMIZE_VIEW" },
    { "Check4", "播放音效提示(&S)", "AUTO_PLAY_WAVE" },
    { "Check5", "自动避开夜间发送（22:00-08:00）(&V)", "AUTO_DAYNIGHT" },
    { "Check6", "将本软件推荐给您的收件人(&R)", "AUTO_SEND_TO_FRIEND" },
    { "CheckLongSms", "长短信合并发送(&L)", "AUTO_LONG_SMS" },
};
} // namespace

Frm_SYSTEM::Frm_SYSTEM(ShellContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("Frm_SYSTEM"));
    setWindowTitle(QStringLiteral("系统设置"));
    const SystemSettings &s = *m_context.settings;
    const bool values[] = { s.AUTO_SOFT, s.AUTO_MINIMIZE_VIEW, s.AUTO_PLAY_WAVE, s.AUTO_DAYNIGHT, s.AUTO_SEND_TO_FRIEND,
        s.AUTO_LONG_SMS };
    static_assert(std::size(values) == SwitchCount && std::size(kSwitches) == SwitchCount);

    auto *group = new QGroupBox(this);
    auto *boxes = new QVBoxLayout(group);
    boxes->setSpacing(10);
    for (int i = 0; i < SwitchCount; ++i) {
        m_boxes[i] = new QCheckBox(QString::fromUtf8(kSwitches[i].caption), group);
        m_boxes[i]->setObjectName(QString::fromLatin1(kSwitches[i].name));
        m_boxes[i]->setChecked(values[i]);
        boxes->addWidget(m_boxes[i]);
    }

    m_database = new DatabaseGroup(m_context.db, DatabaseSettings::load(m_context.folder), this);
    if (!m_context.session || !m_context.session->has(OperatorRights::ChangeDatabase))
        m_database->setReadOnly(QStringLiteral("只有超级用户可以更改数据库。"));

    const DialogButtons buttons(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    // The settings scroll where the screen is too small for them; 确定 and 取消 always show.
    auto *settings = new QWidget;
    auto *column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group);
    column->addWidget(m_database);
    layout->addWidget(new FittingScrollArea(settings, this), 1);
    layout->addSpacing(8);
    layout->addLayout(buttons.row);
    setFixedWidth(sizeHint().width() < 380 ? 380 : sizeHint().width());
    ScreenRoom::resizeWithin(this, sizeHint());

    connect(buttons.ok, &QPushButton::clicked, this, &Frm_SYSTEM::confirm);
    // A test result of several lines makes the window taller, at the same width, once the group has
    // taken in the new text, as far as the screen has room; the rest scrolls.
    connect(m_database, &DatabaseGroup::connectionTested, this, [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenRoom::resizeWithin(this, QSize(width(), qMax(height(), sizeHint().height())));
    });
}

void Frm_SYSTEM::confirm()
{
    // Checked before anything is written, so that a refused entry leaves every setting as it was.
    if (const std::optional<QString> why = m_database->isReadOnly() ? std::nullopt : m_database->problem()) {
        m_context.prompt->warning(this, *why);
        return;
    }
    QString error;
    // The entry is written every time, ticked or not; an unticked box leaves it disabled.
    if (!AutoStartEntry::write(m_boxes[0]->isChecked(), m_context.executable, m_context.folder.path(),
            Startup::ApplicationTitle, m_context.autostartDir, &error)) {
        m_context.prompt->error(this, QStringLiteral("无法写入自动运行设置：%1").arg(error));
    }
    QList<IniFile::KeyValue> values;
    for (int i = 0; i < SwitchCount; ++i)
        values.append({ QString::fromLatin1(kSwitches[i].key), IniFile::fromFlag(m_boxes[i]->isChecked()) });
    // The keys go into the file together and are read back either way, so the program never
    // runs on switches the file does not hold.
    if (!m_context.settings->save(values, &error)) {
        m_context.prompt->error(this, QStringLiteral("无法保存设置：%1").arg(error));
        return;
    }
    if (!saveDatabase())
        return;
    accept();
}

bool Frm_SYSTEM::saveDatabase()
{
    const DatabaseSettings entered = m_database->entered();
    QString error;
    if (m_database->changesSettings() && !entered.save(m_context.folder, &error)) {
        m_context.prompt->error(this, QStringLiteral("无法保存数据库设置：%1").arg(error));
        return false;
    }
    // The open connection stays: windows, the dispatcher and the scheduler hold it.
    if (m_database->changesDatabase()) {
        m_context.prompt->information(
            this, QStringLiteral("数据库设置已保存。程序下次启动时使用新的数据库：%1").arg(entered.describe()));
    }
    return true;
}
