/*
 * Answers whether a message command is enabled in a given folder from a fixed table of control
 * names. The table is built once, on first use, by expanding rows that group several controls
 * under one five-folder mask into a hash keyed by control name. controls(), governs() and
 * isEnabled() all read that hash.
 */
#include "ComKz.h"

#include <QHash>
#include <array>

namespace {
using Folders = std::array<bool, ComKz::FolderCount>;

const QHash<QString, Folders> &table()
{
    // A function-local static is initialised once and safely even when several threads ask first.
    static const QHash<QString, Folders> t = [] {
        struct Row
        {
            QStringList controls;
            // Indexed by folder number minus one: { true, false, false, false, false } enables a
            // control only in folder 1.
            Folders on;
        };
        const QList<Row> rows = {
            { { QStringLiteral("VsN_Del_Note"), QStringLiteral("list_Del") }, { true, true, false, true, true } },
            { { QStringLiteral("VsN_Revert_Note"), QStringLiteral("list_Huan") },
                { false, false, false, false, true } },
            { { QStringLiteral("VsN_Restore_Note"), QStringLiteral("list_Hui") },
                { true, false, false, false, false } },
            { { QStringLiteral("VsN_ZhFa_Note"), QStringLiteral("list_ZhFa") }, { true, true, false, true, true } },
            { { QStringLiteral("Vs_addTXB"), QStringLiteral("addTXB_menu") }, { true, false, false, false, false } },
            { { QStringLiteral("VsN_Degree"), QStringLiteral("list_Send_Men") }, { true, false, false, false, false } },
            { { QStringLiteral("VsN_Call"), QStringLiteral("Call_Linker_menu") },
                { true, false, false, false, false } },
            { { QStringLiteral("list_UnRead"), QStringLiteral("list_Read"), QStringLiteral("list_HuiF") },
                { true, false, false, false, false } },
            { { QStringLiteral("list_See") }, { true, true, false, true, false } },
            { { QStringLiteral("list_Send1") }, { false, true, false, false, false } },
            { { QStringLiteral("list_Send2") }, { true, true, true, true, true } },
            { { QStringLiteral("list_Stop1") }, { false, false, true, false, false } },
        };
        QHash<QString, Folders> h;
        // A control listed in two rows would take the later row's mask.
        for (const Row &row : rows)
            for (const QString &c : row.controls)
                h.insert(c, row.on);
        return h;
    }();
    return t;
}
} // namespace

const QStringList &ComKz::controls()
{
    static const QStringList names = [] {
        // Hash keys come in no fixed order, so the list is sorted once and cached.
        QStringList n = table().keys();
        n.sort();
        return n;
    }();
    return names;
}

bool ComKz::governs(const QString &control)
{
    return table().contains(control);
}

bool ComKz::isEnabled(const QString &control, int folder)
{
    const auto it = table().constFind(control);
    // Controls not in the table are never disabled.
    if (it == table().cend())
        return true;
    // A governed control in a folder outside 1 to 5 is disabled. For example, VsN_Revert_Note in
    // folder 5 gives true and in folder 1 gives false.
    return folder >= 1 && folder <= FolderCount && (*it)[folder - 1];
}
