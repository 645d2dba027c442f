/*
 * Passes on the result of the logic layer's Rule as PanelRule.
 */
#pragma once
#include "logic/rule.h"
#include "views/panel.h"
inline int PanelRule() {
    return Rule();
}
