// The smallest plug-in that takes part in everything the stand-in offers, for proving the
// stand-in end to end:
// - start: keeps the application's "orvikDegPerPxl" answer as "sawDegPerPxl", puts its
//   drawing area from its "viewerPosition" and "viewerSize" (screen point and size), takes
//   level 1 and notifies the application with the word 7;
// - draw handler: counts the draws in "drawCount";
// - eventOpenMapDialog: answers with eventDialogCancelled; eventScaleStepUp: asks for a
//   redraw of its area; other events are only counted in "eventCount";
// - stop: counts in "stopCount"; persistence: saves "testPluginState" and restores it into
//   "restored".
#include <cstdlib>
#include <cstring>

#include "kalmo.h"
#include "orvik/interactions.h"

namespace {

struct Plugin {
    GeometryRecord area;
};

Plugin* pluginOf(Performer* component) {
    return reinterpret_cast<Plugin*>(componentGetPrivateData(component));
}

void count(Performer* component, const char* key) {
    componentPutConfig(component, key, componentGetConfig(component, 0, key) + 1);
}

int start(Performer* component) {
    componentPutConfig(component, "sawDegPerPxl",
                       componentGetConfig(component, 1, "orvikDegPerPxl"));
    Plugin* plugin = pluginOf(component);
    auto* position =
        reinterpret_cast<GeometryObject*>(componentGetConfig(component, 0, "viewerPosition"));
    auto* size = reinterpret_cast<GeometryObject*>(componentGetConfig(component, 0, "viewerSize"));
    if (plugin && position && size) {
        GeometryObject* area = &plugin->area.header;
        geometryInitObject(area, geometryKindRectangle, geometryTypeScreen);
        geometrySetScalar(area, 0, geometryGetScalar(position, 0));
        geometrySetScalar(area, 1, geometryGetScalar(position, 1));
        geometrySetScalar(area, 2, geometryGetScalar(position, 0) + geometryGetScalar(size, 0) - 1);
        geometrySetScalar(area, 3, geometryGetScalar(position, 1) + geometryGetScalar(size, 1) - 1);
        componentSetDrawingArea(component, area);
        componentSetEventArea(component, area);
    }
    componentSetDrawingLevel(component, 1);
    auto* data = static_cast<ComponentCtrlAndConfPerformerData*>(component->data);
    data->component->notifyApplication(component, 7);
    return 0;
}

int stop(Performer* component) {
    count(component, "stopCount");
    return 0;
}

int draw(Performer* drawer, const GeometryObject*) {
    count(componentGetComponent(drawer), "drawCount");
    return 0;
}

int onEvent(Performer* receiver, const Event* event) {
    Performer* component = componentGetComponent(receiver);
    if (event->eventClass != eventClassOrvik) return 0;
    if (event->code == eventOpenMapDialog) {
        Event answer{reinterpret_cast<KalmoWord>(component), eventClassOrvik, eventDialogCancelled,
                     0};
        componentDistribute(component, &answer);
    } else if (event->code == eventScaleStepUp) {
        Plugin* plugin = pluginOf(component);
        componentRedrawRequest(component, plugin ? &plugin->area.header : nullptr);
    } else {
        count(component, "eventCount");
    }
    return 0;
}

int save(Performer*, char** text) {
    *text = static_cast<char*>(std::malloc(sizeof "testPluginState"));
    if (!*text) return -1;
    std::strcpy(*text, "testPluginState");
    return 0;
}

int restore(Performer* participant, const char* text) {
    Performer* component = componentGetComponent(participant);
    componentPutConfig(component, "restored", text && std::strcmp(text, "testPluginState") == 0);
    return 0;
}

const char persistenceName[] = "testPluginPersistence";

constexpr orvik::ControlEntries controlEntries{start, stop, nullptr, nullptr};

constexpr orvik::InteractionBinding bindings[] = {
    {"componentCtrlAndConf", &orvik::bindControl<controlEntries>},
    {"logging", nullptr},
    {"drawing", &orvik::bindDrawHandler<draw>},
    {"eventDistribution", &orvik::bindEventHandler<onEvent>},
    {"persistence", &orvik::bindPersistence<persistenceName, save, restore>},
};

int destroy(Performer* component) {
    std::free(pluginOf(component));
    componentSetPrivateData(component, 0);
    return 0;
}

} // namespace

KALMO_API Performer* generateComponent(InteractionInstance* instance) {
    auto* plugin = static_cast<Plugin*>(std::calloc(1, sizeof(Plugin)));
    if (!plugin) return nullptr;
    Performer* component = createComponent(instance, &orvik::joinByTable<bindings>, destroy);
    if (!component) {
        std::free(plugin);
        return nullptr;
    }
    componentSetPrivateData(component, reinterpret_cast<KalmoWord>(plugin));
    return component;
}

KALMO_API int deleteComponent(Performer* component) { return destroyComponent(component); }
