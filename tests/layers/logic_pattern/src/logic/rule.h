/*
 * Returns the constant 1, which PanelRule passes on.
 */
#pragma once
inline int Rule() {
    return 1;
}
