#include "panel_logic.h"
