#include "kingdom/land_control.h"
