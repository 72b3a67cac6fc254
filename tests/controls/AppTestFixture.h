#pragma once

#include "platform/Profile.h"
#include "support/AppFixture.h"
#include "support/Printers.h"

namespace controlstest {

using AppFixture = support::AppFixture;

} // namespace controlstest
