/*
 * Declares an empty Qt widget and includes the panel logic header.
 */
#pragma once
#include <QWidget>

#include "views/panel_logic.h"
class Panel : public QWidget {};
