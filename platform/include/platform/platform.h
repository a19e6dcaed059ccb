// Everything the platform layer offers.
#pragma once

#include "platform/types.h"
#include "platform/window.h"
#include "platform/draw.h"
#include "platform/controls.h"
#include "platform/modal.h"
#include "platform/system.h"
