/*
 * Turns each DeviceProblem into the words the device window shows, and tells which problems keep a
 * listed device from being started.
 */
#include "DeviceProblem.h"

namespace DeviceProblems {

QString text(DeviceProblem problem)
{
    switch (problem) {
    case DeviceProblem::None:
        // None has no words: it leaves the switch and gets the empty string returned after it, as
        // would any value the switch does not name.
        break;
    case DeviceProblem::BlankLine:
        return QStringLiteral("空行，已跳过");
    case DeviceProblem::MalformedLine:
        return QStringLiteral("格式不正确，已跳过（保存时原样保留）");
    case DeviceProblem::UnknownType:
        return QStringLiteral("设备类型无法识别，该设备未启动");
    case DeviceProblem::UnknownNetwork:
        return QStringLiteral("负责发送的网络无法识别，该设备未启动");
    case DeviceProblem::BadCentre:
        return QStringLiteral("短信中心号码只能由“+”和数字组成（最多20位数字），该设备未启动");
    case DeviceProblem::Utf8File:
        return QStringLiteral("文件为UTF-8编码，已按UTF-8读取，下次保存时改为GBK编码");
    }
    return QString();
}

bool keepsDeviceStopped(DeviceProblem problem)
{
    // Only the three problems found in a listed device's fields keep it stopped; a blank or
    // malformed line and a UTF-8 file do not.
    return problem == DeviceProblem::UnknownType || problem == DeviceProblem::UnknownNetwork
        || problem == DeviceProblem::BadCentre;
}

} // namespace DeviceProblems
