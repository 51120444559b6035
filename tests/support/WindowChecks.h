#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

// Checks every window of the program can be held to: its mnemonics and its smallest size.
namespace WindowChecks {

// The room a window has on an 800×600 screen once the window manager's title bar and frame are
// drawn around it.
inline constexpr QSize SmallScreenRoom { 800, 570 };

// The smallest size the window's layout (or a fixed minimum) lets it take.
inline QSize smallestSize(const QWidget *window)
{
    QSize size = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (window->layout() && window->layout()->sizeConstraint() == QLayout::SetFixedSize)
        size = size.expandedTo(window->sizeHint());
    return size;
}

inline bool fitsSmallScreen(const QWidget *window)
{
    const QSize size = smallestSize(window);
    return size.width() <= SmallScreenRoom.width() && size.height() <= SmallScreenRoom.height();
}

namespace detail {

inline QString describe(const QString &text, const QObject *owner)
{
    const QString name = owner->objectName().isEmpty() ? QString() : QLatin1Char('#') + owner->objectName();
    return QStringLiteral("“%1” (%2%3)").arg(text, QString::fromLatin1(owner->metaObject()->className()), name);
}

// Adds `text`'s mnemonic, if it has one, to `keys`.
inline void take(QMap<QString, QStringList> &keys, const QString &text, const QObject *owner)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
        keys[key.toString(QKeySequence::PortableText)] << describe(text, owner);
}

inline QStringList clashes(const QMap<QString, QStringList> &keys, const QString &scope)
{
    QStringList found;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.value().size() > 1)
            found << QStringLiteral("%1 %2: %3").arg(scope, it.key(), it.value().join(QStringLiteral(" / ")));
    }
    return found;
}

inline void menuClashes(const QMenu *menu, QStringList &found)
{
    QMap<QString, QStringList> keys;
    for (const QAction *a : menu->actions()) {
        if (a->isVisible() && !a->isSeparator())
            take(keys, a->text(), a);
    }
    const QString scope = QStringLiteral("menu “%1”%2").arg(menu->title(), menu->objectName());
    found << clashes(keys, scope);
}

} // namespace detail

// Every mnemonic the window answers with Alt held (buttons, labels with a buddy, group boxes, tabs,
// the menu bar's titles) must be its own, and every entry of each of its menus must have a mnemonic
// of its own within that menu. Returns one line per clash, empty when there is none. Only controls
// that show with the window count: pages not on view answer no key.
inline QStringList duplicateMnemonics(const QWidget *window)
{
    using detail::take;
    QMap<QString, QStringList> keys;
    QStringList found;
    QList<const QMenu *> menus;
    const auto inWindow = [window](const QWidget *w) { return w->window() == window && w->isVisibleTo(window); };
    QList<const QWidget *> widgets { window };
    for (const QWidget *w : window->findChildren<QWidget *>())
        widgets << w;
    for (const QWidget *w : widgets) {
        if (const auto *menu = qobject_cast<const QMenu *>(w)) {
            menus << menu;
            continue;
        }
        if (!inWindow(w))
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            take(keys, button->text(), button);
            const auto *tool = qobject_cast<const QToolButton *>(button);
            const auto *push = qobject_cast<const QPushButton *>(button);
            if (const QMenu *menu = tool ? tool->menu() : push ? push->menu() : nullptr)
                menus << menu;
        } else if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->buddy())
                take(keys, label->text(), label);
        } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
            take(keys, group->title(), group);
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i))
                    take(keys, tabs->tabText(i), tabs);
            }
        } else if (const auto *bar = qobject_cast<const QMenuBar *>(w)) {
            for (const QAction *a : bar->actions()) {
                if (a->isVisible() && !a->isSeparator())
                    take(keys, a->text(), bar);
                if (a->menu())
                    menus << a->menu();
            }
        }
        // Window shortcuts written as Alt+key answer the same keys.
        for (const QAction *a : w->actions()) {
            for (const QKeySequence &shortcut : a->shortcuts()) {
                if (shortcut.count() == 1 && shortcut[0].keyboardModifiers() == Qt::AltModifier)
                    keys[shortcut.toString(QKeySequence::PortableText)] << detail::describe(a->text(), a);
            }
        }
    }
    found << detail::clashes(keys, QStringLiteral("window"));
    for (int i = 0; i < menus.size(); ++i) {
        if (menus.indexOf(menus.at(i)) != i)
            continue;
        detail::menuClashes(menus.at(i), found);
        for (const QAction *a : menus.at(i)->actions()) {
            if (a->menu() && !menus.contains(a->menu()))
                menus << a->menu();
        }
    }
    return found;
}

// Tab from the first pane reaches each pane in turn and comes back round to it; Shift+Tab walks
// the same ring backwards. The first pane must have the focus.
inline void walkTabs(QWidget *window, const QList<QWidget *> &panes)
{
    for (int i = 1; i <= panes.size(); ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), panes.at(i % panes.size()));
    }
    for (int i = panes.size() - 1; i >= 0; --i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(window->focusWidget(), panes.at(i));
    }
}

} // namespace WindowChecks
