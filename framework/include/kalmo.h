// Kalmo: the component framework of Orvik BE. This is the one header its users include;
// each area of the interface is kept in its own file below kalmo/.
#pragma once

#include "kalmo/base.h"

#include "kalmo/containers.h"
#include "kalmo/concurrency.h"
#include "kalmo/text.h"
#include "kalmo/time.h"
#include "kalmo/geometry.h"
#include "kalmo/geometry_list.h"
#include "kalmo/geodesy.h"
#include "kalmo/interaction.h"
#include "kalmo/component.h"
#include "kalmo/control.h"
#include "kalmo/passing.h"
#include "kalmo/sharing.h"
#include "kalmo/drawing.h"
#include "kalmo/events.h"
#include "kalmo/logging.h"
#include "kalmo/persistence.h"
#include "kalmo/image.h"
