#pragma once

#include "core/numbers/Dialer.h"

struct ShellContext;

// Hands the dial string to the desktop as a tel: address, for whatever program the desktop uses
// for calls (a softphone, a phone paired over Bluetooth, a voice modem's dialler).
class DesktopDialer final : public Dialer
{
public:
    explicit DesktopDialer(ShellContext &context);

    Result call(const QString &dialString) override;

private:
    ShellContext &m_context;
};
