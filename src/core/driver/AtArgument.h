#pragma once

#include <QString>

// Checks for values that the driver writes into AT commands. Anything a user typed or a file held
// reaches a modem only through these, so a quote or a semicolon can never append a command of its
// own (AT+CSCA="…";+CMGD=1,4 would empty the SIM).
namespace AtArgument {

// The longest service-centre number accepted: "+" and 20 digits.
constexpr int MaxCentreDigits = 20;

// A service-centre number: empty (the modem keeps its own), or an optional leading "+" followed by
// 1 to 20 digits.
bool isServiceCentre(const QString &text);

// A message's index in the modem's store, as the modem gave it (+CMTI, +CMGL) and as AT+CMGR and
// AT+CMGD take it back: 1 to 5 digits.
bool isStorageIndex(const QString &text);

} // namespace AtArgument
