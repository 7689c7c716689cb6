#pragma once

#include <string>

#include "keyfit/json.h"
#include "keyfit/melody.h"
#include "keyfit/phone_check.h"

// The reports as a person reads them (UTF-8 text) and as programs read them (JSON).
namespace keyfit {

std::string melodyText(const MelodyReport& report);
Json melodyJson(const MelodyReport& report);

std::string phoneText(const PhoneReport& report);
Json phoneJson(const PhoneReport& report);

}  // namespace keyfit
