// The data transport by sharing operations of the component API.
#include "../../core/components/component_entry.h"
#include "kalmo/component.h"
#include "kalmo/sharing.h"
#include "sharing_roles.h"

using kalmo_components::callComponentEntry;
using namespace kalmo_sharing;

namespace {

using UserTable = DataTransportBySharingUserTable;
using ProviderTable = DataTransportBySharingProviderTable;
// Template argument that tells callComponentEntry which performer of the component record to go
// through. User requests and provider calls share this one performer and differ only in the table
// field named beside it.
constexpr auto sharing = &ComponentRecord::sharingPerformer;

// A request of the user component; without its user table it gets `missing`.
template <typename... Parameters, typename... Arguments>
int askAsUser(Performer* component, int (*UserTable::*entry)(Performer*, Parameters...),
              int missing, Arguments... arguments) {
    // Parameters are deduced from the table entry and Arguments from the call, so an argument only
    // has to convert to the entry's parameter type, not match it exactly.
    return callComponentEntry<sharing, userField>(component, entry, missing, arguments...);
}

} // namespace

KALMO_API int componentDataTransportBySharingOpen(Performer* component,
                                                  const char* querySpecification,
                                                  KalmoWord* queryHandle, KalmoWord** items,
                                                  int* count) {
    // This wrapper does not write the three outputs itself, so a caller that may get kalmoFailed
    // should initialise them beforehand.
    return askAsUser(component, &UserTable::open, kalmoFailed, querySpecification, queryHandle,
                     items, count);
}

KALMO_API int componentDataTransportBySharingClose(Performer* component, KalmoWord queryHandle) {
    // The table's close entry takes a second word that userClose ignores; the zero only fills that
    // place.
    return askAsUser(component, &UserTable::close, kalmoFailed, queryHandle, KalmoWord{0});
}

KALMO_API int componentDataTransportBySharingAccess(Performer* component, KalmoWord first,
                                                    KalmoWord second, KalmoWord third,
                                                    KalmoWord fourth, KalmoWord fifth) {
    return askAsUser(component, &UserTable::access, kalmoFailed, first, second, third, fourth,
                     fifth);
}

KALMO_API int componentDataTransportBySharingGetStatus(Performer* component, KalmoWord first,
                                                       KalmoWord second) {
    return askAsUser(component, &UserTable::getStatus, kalmoFailed, first, second);
}

KALMO_API int componentDataTransportBySharingModify(Performer* component, KalmoWord first,
                                                    KalmoWord second, KalmoWord third,
                                                    KalmoWord fourth) {
    return askAsUser(component, &UserTable::modify, kalmoFailed, first, second, third, fourth);
}

KALMO_API int componentDataTransportBySharingDelete(Performer* component, KalmoWord item) {
    return askAsUser(component, &UserTable::deleteItem, kalmoFailed, item, KalmoWord{0});
}

KALMO_API int componentDataTransportBySharingCompare(Performer* component, KalmoWord first,
                                                     KalmoWord second) {
    // The fallback is 0 and not kalmoFailed, because userCompare also answers 0 for a null
    // performer or an absent provider. The caller thus sees the same "no match" at either level.
    return askAsUser(component, &UserTable::compare, 0, first, second);
}

KALMO_API int componentDataTransportBySharingNotify(Performer* component, Performer* target,
                                                    KalmoWord queryHandle, KalmoWord item,
                                                    KalmoWord detail, KalmoWord kind) {
    // A component without a provider table gets kalmoOk here, and providerNotify answers kalmoOk
    // even if the target has no handler. Success therefore does not prove that a user was
    // notified.
    return callComponentEntry<sharing, providerField>(component, &ProviderTable::notify, kalmoOk,
                                                      target, queryHandle, item, detail, kind);
}

KALMO_API int componentDataTransportBySharingSignal(Performer* component, int selector,
                                                    KalmoWord signal) {
    // The selector is a role number: 0 asks as user, 1 as provider. The controller's 2, or a value
    // such as -1, is refused before a table is touched.
    if (selector != userRole && selector != providerRole) return kalmoInvalid;
    // The user's signal entry has an extra word, so the signal is passed twice; 7 reaches
    // userSignal as (user, 7, 7), which forwards only the first. The provider's entry takes it
    // once.
    if (selector == userRole) askAsUser(component, &UserTable::signal, 0, signal, signal);
    else callComponentEntry<sharing, providerField>(component, &ProviderTable::signal, 0, signal);
    // The results of both calls are dropped, so kalmoOk only means that the selector was valid.
    return kalmoOk;
}
