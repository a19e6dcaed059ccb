// A plug-in that shows what the framework did to it: its start handler asks the application
// for "probeQuestion" and keeps the answer as "startSaw"; its stop handler counts in
// "stopCount"; it takes no part in drawing.
#include <cstring>

#include "kalmo.h"

namespace {

int start(Performer* component) {
    componentPutConfig(component, "startSaw", componentGetConfig(component, 1, "probeQuestion"));
    return 0;
}

int stop(Performer* component) {
    componentPutConfig(component, "stopCount", componentGetConfig(component, 0, "stopCount") + 1);
    return 0;
}

int join(const char* interactionName, Performer* performer) {
    if (std::strcmp(interactionName, "componentCtrlAndConf") == 0) {
        auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(performer->data);
        data->component->start = start;
        data->component->stop = stop;
        return 0;
    }
    return std::strcmp(interactionName, "drawing") == 0 ? -8 : 0;
}

int destroy(Performer*) { return 0; }

} // namespace

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    return createComponent(instance, join, destroy);
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
