#include "game/GameKey.h"
