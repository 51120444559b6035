#pragma once

#include <QString>
#include <array>

// The thirteen rights of an operator, one USER_Info column each (1 granted, 0 not), plus the
// super-user flag that guards the operators window.
enum class Right : int {
    Send_Snote_OR,
    Del_Snote_OR,
    Linker_Out_OR,
    Linker_Print_OR,
    Linker_In_OR,
    Linker_Add_OR,
    Com_Use_OR,
    Linker_OR,
    Forget_OR,
    Snote_Auto_OR,
    Brithdaty_Auto_OR,
    Shuju_BJH,
    Shuju_YJX,
    SuperUser, // not a column: USER_Info.User_Type = 1
};

class OperatorRights final
{
public:
    static constexpr int Count = 13;
    using Flags = std::array<bool, Count>;

    // The right columns in the order of the operators window.
    static const std::array<Right, Count> &all();
    static QString columnName(Right right);
    // "允许发送短信息" and the rest, as the operators window labels its boxes.
    static QString caption(Right right);

    static constexpr const char *RefusedText = "对不起，你没有该操作的权限！";
    // Pointing the program at another database is as strong as a restore (every message and
    // contact changes at the next start), and kept to the super user.
    static constexpr Right ChangeDatabase = Right::SuperUser;

private:
    OperatorRights() = delete;
};
