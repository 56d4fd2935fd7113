#include "core/fine.h"
#include "platform/platform.h"
#include "game/game.h"
