#include "battle/fight.h"
#include "world/world_map.h"
