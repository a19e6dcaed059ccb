// Sharing performers: user requests routed to the provider, notifications, signals, broadcasts.
#include <cstdlib>

#include "../common/instance_lock.h"
#include "../common/performer_walk.h"
#include "kalmo/interaction.h"
#include "kalmo/sharing.h"
#include "sharing_roles.h"

using kalmo_interactions::forEachOther;
using kalmo_interactions::InstanceLock;
using namespace kalmo_sharing;

namespace {

// The one provider of the caller's instance, with its table, or null.
DataTransportBySharingProviderTable* providerOf(Performer* user, Performer** provider) {
    *provider = getSomePerformer(user->instance, providerRole);
    return providerTableOf(*provider);
}

int userOpen(Performer* user, const char* querySpecification, KalmoWord* queryHandle,
             KalmoWord** items, int* count) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->openHandler) return kalmoFailed;
    int status = table->openHandler(provider, user, querySpecification, queryHandle, items, count);
    if (status >= 0 && queryHandle)
        recordOpen(user->instance, *queryHandle, items ? *items : nullptr, count ? *count : 0);
    return status;
}

int userClose(Performer* user, KalmoWord queryHandle, KalmoWord) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->closeHandler) return kalmoFailed;
    int status = table->closeHandler(provider, queryHandle);
    if (status >= 0) forgetOpen(user->instance, queryHandle);
    return status;
}

int userAccess(Performer* user, KalmoWord first, KalmoWord second, KalmoWord third,
               KalmoWord fourth, KalmoWord fifth) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->accessHandler) return kalmoFailed;
    return table->accessHandler(provider, first, second, third, fourth, fifth);
}

int userGetStatus(Performer* user, KalmoWord first, KalmoWord second) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->getStatusHandler) return kalmoFailed;
    return table->getStatusHandler(provider, first, second);
}

int userModify(Performer* user, KalmoWord first, KalmoWord second, KalmoWord third,
               KalmoWord fourth) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->modifyHandler) return kalmoFailed;
    return table->modifyHandler(provider, first, second, third, fourth);
}

int userDelete(Performer* user, KalmoWord item, KalmoWord) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->deleteHandler) return kalmoFailed;
    return table->deleteHandler(provider, item);
}

// No provider means "no match", not a failure: compare answers are codes, not statuses.
int userCompare(Performer* user, KalmoWord first, KalmoWord second) {
    if (!user) return 0;
    InstanceLock lock(user->instance);
    Performer* provider = nullptr;
    auto* table = providerOf(user, &provider);
    if (!table || !table->compareHandler) return 0;
    return table->compareHandler(provider, first, second);
}

int providerNotify(Performer* provider, Performer* target, KalmoWord queryHandle, KalmoWord item,
                   KalmoWord detail, KalmoWord kind) {
    if (!provider) return kalmoInvalid;
    InstanceLock lock(provider->instance);
    auto* table = userTableOf(target);
    if (table && table->notificationHandler)
        table->notificationHandler(target, queryHandle, item, detail, kind);
    return kalmoOk;
}

int signalController(Performer* sender, KalmoWord signal) {
    if (!sender) return kalmoInvalid;
    InstanceLock lock(sender->instance);
    Performer* controller = getSomePerformer(sender->instance, controllerRole);
    auto* table = controllerTableOf(controller);
    if (table && table->signalHandler) table->signalHandler(controller, signal);
    return kalmoOk;
}

int userSignal(Performer* user, KalmoWord signal, KalmoWord) {
    return signalController(user, signal);
}

int controllerBroadcast(Performer* controller) {
    if (!controller) return kalmoInvalid;
    InstanceLock lock(controller->instance);
    int status = forEachOther(controller, providerRole, [](Performer* provider) {
        auto* table = providerTableOf(provider);
        if (table && table->broadcastHandler) table->broadcastHandler(provider);
    });
    if (status != kalmoOk) return status;
    return forEachOther(controller, userRole, [](Performer* user) {
        auto* table = userTableOf(user);
        if (table && table->broadcastHandler) table->broadcastHandler(user);
    });
}

} // namespace

KALMO_API Performer* generateDataTransportBySharingPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    DataTransportBySharingProviderTable* providerTable, DataTransportBySharingUserTable* userTable,
    DataTransportBySharingControllerTable* controllerTable) {
    auto* data = static_cast<DataTransportBySharingPerformerData*>(
        std::malloc(sizeof(DataTransportBySharingPerformerData)));
    if (!data) return nullptr;
    if (userTable) {
        userTable->open = userOpen;
        userTable->close = userClose;
        userTable->access = userAccess;
        userTable->getStatus = userGetStatus;
        userTable->modify = userModify;
        userTable->deleteItem = userDelete;
        userTable->compare = userCompare;
        userTable->signal = userSignal;
    }
    if (providerTable) {
        providerTable->notify = providerNotify;
        providerTable->signal = signalController;
    }
    if (controllerTable) controllerTable->broadcast = controllerBroadcast;
    data->user = userTable;
    data->provider = providerTable;
    data->controller = controllerTable;
    Performer* performer = generatePerformer(instance, name, data, context);
    if (!performer) std::free(data);
    return performer;
}

KALMO_API int deleteDataTransportBySharingPerformer(InteractionInstance* instance,
                                                    Performer* performer) {
    if (!performer) return kalmoInvalid;
    std::free(performer->data);
    return deletePerformer(instance, performer);
}
