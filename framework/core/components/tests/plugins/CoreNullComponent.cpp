// A plug-in whose generateComponent makes nothing.
#include "kalmo.h"

KALMO_API Performer* generateComponent(InteractionInstance*) { return nullptr; }

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
