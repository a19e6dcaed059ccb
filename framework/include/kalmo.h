// Kalmo: the component framework of Orvik BE. This is the one header its users include;
// each area of the interface is kept in its own file below kalmo/.
#pragma once

#include "kalmo/base.h"

#if __has_include("kalmo/containers.h")
#include "kalmo/containers.h"
#endif
#if __has_include("kalmo/concurrency.h")
#include "kalmo/concurrency.h"
#endif
#if __has_include("kalmo/text.h")
#include "kalmo/text.h"
#endif
#if __has_include("kalmo/time.h")
#include "kalmo/time.h"
#endif
#if __has_include("kalmo/geometry.h")
#include "kalmo/geometry.h"
#endif
#if __has_include("kalmo/geometry_list.h")
#include "kalmo/geometry_list.h"
#endif
#if __has_include("kalmo/geodesy.h")
#include "kalmo/geodesy.h"
#endif
#if __has_include("kalmo/interaction.h")
#include "kalmo/interaction.h"
#endif
#if __has_include("kalmo/component.h")
#include "kalmo/component.h"
#endif
#if __has_include("kalmo/control.h")
#include "kalmo/control.h"
#endif
#if __has_include("kalmo/passing.h")
#include "kalmo/passing.h"
#endif
#if __has_include("kalmo/sharing.h")
#include "kalmo/sharing.h"
#endif
#if __has_include("kalmo/drawing.h")
#include "kalmo/drawing.h"
#endif
#if __has_include("kalmo/events.h")
#include "kalmo/events.h"
#endif
#if __has_include("kalmo/logging.h")
#include "kalmo/logging.h"
#endif
#if __has_include("kalmo/persistence.h")
#include "kalmo/persistence.h"
#endif
#if __has_include("kalmo/image.h")
#include "kalmo/image.h"
#endif
