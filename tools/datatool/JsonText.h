#pragma once

#include "data/JsonText.h"

namespace datatool {

using zintra::JsonString;

} // namespace datatool
