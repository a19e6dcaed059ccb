// The framework entries of "dataTransportBySharing": the users' requests go to the one
// provider, its notifications to the user that opened the query, signals to the controller.
#include "../../core/model/controller_entries.h"
#include "../../core/model/instance_lock.h"
#include "kalmo/interaction.h"
#include "kalmo/sharing.h"
#include "sharing_roles.h"

using kalmo_model::callFirstOfRole;
using kalmo_model::InstanceLock;
using namespace kalmo_sharing;

namespace {

using ProviderTable = DataTransportBySharingProviderTable;

// A user's request to the one provider of its instance; the caller holds the instance mutex.
template <typename... Parameters, typename... Arguments>
int askProvider(Performer* user, int (*ProviderTable::*handler)(Performer*, Parameters...),
                int missing, Arguments... arguments) {
    // The interaction admits one provider, so the first of that role is the only one. `missing` is
    // what the user gets when there is none.
    return callFirstOfRole<providerField>(user, providerRole, handler, missing, arguments...);
}

int userOpen(Performer* user, const char* querySpecification, KalmoWord* queryHandle,
             KalmoWord** items, int* count) {
    // The check has to come before the lock, which already reads user->instance. The other entries
    // follow the same order.
    if (!user) return kalmoInvalid;
    // Held until return, so the provider's answer and the record of the open form one step; a
    // close from another thread cannot slip in between them.
    InstanceLock lock(user->instance);
    // The user appears twice: the first finds the instance and its provider, the second is an
    // argument of openHandler that tells the provider who is asking and whom it can notify later.
    int status = askProvider(user, &ProviderTable::openHandler, kalmoFailed, user,
                             querySpecification, queryHandle, items, count);
    // Only a non-negative status with a handle to key on is recorded. A null items or count
    // pointer becomes an empty record, not a failure. recordOpen copies the items, so the array
    // handed out stays with the caller, who may free it at once. The status is returned unchanged
    // even if the record could not be allocated.
    if (status >= 0 && queryHandle)
        recordOpen(user->instance, *queryHandle, items ? *items : nullptr, count ? *count : 0);
    return status;
}

int userClose(Performer* user, KalmoWord queryHandle, KalmoWord) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    int status = askProvider(user, &ProviderTable::closeHandler, kalmoFailed, queryHandle);
    // A close that the provider refuses keeps its record. forgetOpen matches on the handle alone
    // and drops one record per call, so a handle opened twice needs two successful closes.
    if (status >= 0) forgetOpen(user->instance, queryHandle);
    return status;
}

int userAccess(Performer* user, KalmoWord first, KalmoWord second, KalmoWord third,
               KalmoWord fourth, KalmoWord fifth) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    return askProvider(user, &ProviderTable::accessHandler, kalmoFailed, first, second, third,
                       fourth, fifth);
}

int userGetStatus(Performer* user, KalmoWord first, KalmoWord second) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    return askProvider(user, &ProviderTable::getStatusHandler, kalmoFailed, first, second);
}

int userModify(Performer* user, KalmoWord first, KalmoWord second, KalmoWord third,
               KalmoWord fourth) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    return askProvider(user, &ProviderTable::modifyHandler, kalmoFailed, first, second, third,
                       fourth);
}

int userDelete(Performer* user, KalmoWord item, KalmoWord) {
    if (!user) return kalmoInvalid;
    InstanceLock lock(user->instance);
    return askProvider(user, &ProviderTable::deleteHandler, kalmoFailed, item);
}

// No provider means "no match", not a failure: compare answers are codes, not statuses.
int userCompare(Performer* user, KalmoWord first, KalmoWord second) {
    // Even a null performer gets 0 here, since kalmoInvalid would be read as a comparison answer.
    if (!user) return 0;
    InstanceLock lock(user->instance);
    return askProvider(user, &ProviderTable::compareHandler, 0, first, second);
}

int providerNotify(Performer* provider, Performer* target, KalmoWord queryHandle, KalmoWord item,
                   KalmoWord detail, KalmoWord kind) {
    if (!provider) return kalmoInvalid;
    InstanceLock lock(provider->instance);
    // The target's handler runs on the provider's thread while the instance mutex is held, so slow
    // work in it delays the other requests on this instance. A target without a user table or
    // handler is skipped silently, and the handler's own answer is dropped.
    auto* table = roleTableOf<userField>(target);
    if (table && table->notificationHandler)
        table->notificationHandler(target, queryHandle, item, detail, kind);
    return kalmoOk;
}

// One instantiation serves both senders: the provider table holds it directly, while users reach
// it through userSignal, whose entry has an extra word to discard.
constexpr auto signalController = kalmo_model::signalController<controllerField, controllerRole>;
constexpr auto controllerBroadcast =
    kalmo_model::broadcastFromController<providerField, providerRole, userField, userRole>;

int userSignal(Performer* user, KalmoWord signal, KalmoWord) {
    return signalController(user, signal);
}

} // namespace

KALMO_API Performer* generateDataTransportBySharingPerformer(
    InteractionInstance* instance, const char* name, KalmoWord context,
    DataTransportBySharingProviderTable* providerTable, DataTransportBySharingUserTable* userTable,
    DataTransportBySharingControllerTable* controllerTable) {
    // The performer's data keeps the addresses of the caller's tables, not copies, so they must
    // outlive the performer. The initialiser lists user, provider, controller, whereas the
    // parameters start with the provider; swapping them would break the role fields. The lambda
    // captures by reference and must therefore run before this function returns.
    return kalmo_model::generateTablePerformer(
        instance, name, context,
        DataTransportBySharingPerformerData{userTable, providerTable, controllerTable}, [&] {
            // A null table means that the performer does not play that role. Only the framework's
            // entries are written here; the handlers that the caller has put in the same table are
            // left as they are.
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
        });
}

KALMO_API int deleteDataTransportBySharingPerformer(InteractionInstance* instance,
                                                    Performer* performer) {
    return kalmo_model::deleteTablePerformer(instance, performer);
}
