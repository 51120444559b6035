#pragma once

#include "core/numbers/Dialer.h"

#include <QStringList>

// Records the dial strings it is given and answers with a fixed result.
class FakeDialer final : public Dialer
{
public:
    QStringList calls;
    Result answer { true, QString() };

    Result call(const QString &dialString) override
    {
        calls.append(dialString);
        return answer;
    }
};
