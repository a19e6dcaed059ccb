// A library that is not a plug-in: it lacks generateComponent.
#include "kalmo.h"

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
