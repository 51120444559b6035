/*
 * Maps each Right to its USER_Info column name and its checkbox caption through one table indexed
 * by the enum's value, so all(), columnName() and caption() agree on one order.
 */
#include "OperatorRights.h"

namespace {
struct RightInfo
{
    Right right;
    const char *column;
    const char *caption;
};

// Entry i must hold the Right whose value is i, because columnName() and caption() index this
// array by the enum's value rather than searching it.
constexpr RightInfo kRights[OperatorRights::Count] = {
    { Right::Send_Snote_OR, "Send_Snote_OR", "允许发送短信息" },
    { Right::Del_Snote_OR, "Del_Snote_OR", "允许删除短信息" },
    { Right::Linker_Out_OR, "Linker_Out_OR", "通讯簿报表导出" },
    { Right::Linker_Print_OR, "Linker_Print_OR", "通讯簿报表打印" },
    { Right::Linker_In_OR, "Linker_In_OR", "通讯簿报表导入" },
    { Right::Linker_Add_OR, "Linker_Add_OR", "通讯簿的添加" },
    { Right::Com_Use_OR, "Com_Use_OR", "常用短语库维护" },
    { Right::Linker_OR, "Linker_OR", "通讯簿的维护" },
    { Right::Forget_OR, "Forget_OR", "备忘事务维护" },
    { Right::Snote_Auto_OR, "Snote_Auto_OR", "短信自动回复" },
    { Right::Brithdaty_Auto_OR, "Brithdaty_Auto_OR", "生日自动祝福" },
    { Right::Shuju_BJH, "Shuju_BJH", "数据备份与恢复" },
    { Right::Shuju_YJX, "Shuju_YJX", "数据库的压缩与修复" },
};
} // namespace

const std::array<Right, OperatorRights::Count> &OperatorRights::all()
{
    static const std::array<Right, Count> rights = [] {
        std::array<Right, Count> r {};
        for (int i = 0; i < Count; ++i)
            r[i] = kRights[i].right;
        return r;
    }();
    return rights;
}

QString OperatorRights::columnName(Right right)
{
    const int i = int(right);
    // Right::SuperUser has the value 13, equal to Count, so it falls outside the table and yields
    // an empty name, as does any out-of-range cast value.
    return i >= 0 && i < Count ? QString::fromLatin1(kRights[i].column) : QString();
}

QString OperatorRights::caption(Right right)
{
    const int i = int(right);
    return i >= 0 && i < Count ? QString::fromUtf8(kRights[i].caption) : QString();
}
