#include "game/rules/GameKey.h"
