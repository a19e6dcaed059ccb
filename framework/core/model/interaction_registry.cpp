// The interaction registry: built from the init table, rebuilt, and producing instances by name.
#include "interaction_registry.h"

#include <cstdlib>

namespace {

// Built on the start-up thread before other threads exist, and rebuilt on that thread only:
// no lock.
HashTable* registry = nullptr;
// Records of replaced registries: never released, since instances may still use them, but
// kept reachable.
List* retiredInteractions = nullptr;

void retire(HashTable* old) {
    if (!retiredInteractions) retiredInteractions = listGenerate(0, nullptr);
    for (int i = 0; retiredInteractions && i < old->slotCount; ++i)
        if (old->slots[i].state == hashSlotString)
            listAdd(retiredInteractions, 0, old->slots[i].value);
    hashTableDelete(old);
}

} // namespace

namespace kalmo_model {

int buildInteractionRegistry(const InteractionInitFunction* initTable) {
    HashTable* table = hashTableGenerate();
    if (!table) return kalmoFailed;
    for (const InteractionInitFunction* init = initTable; init && *init; ++init) {
        Interaction* interaction = (*init)();
        if (!interaction || !interaction->name) continue;
        hashTableStringInsert(table, interaction->name, reinterpret_cast<KalmoWord>(interaction));
    }
    // Nothing points into the old table, only at its records, which live on.
    HashTable* old = registry;
    registry = table;
    if (old) retire(old);
    return kalmoOk;
}

} // namespace kalmo_model

KALMO_API Interaction* createInteraction(const char* name, int roleCount, const int* maximumPerRole,
                                         const int* restrictedPerRole,
                                         InteractionProduceEntry produce,
                                         InteractionDumpEntry dump) {
    auto* interaction = static_cast<Interaction*>(std::malloc(sizeof(Interaction)));
    if (!interaction) return nullptr;
    *interaction = Interaction{name, roleCount, maximumPerRole, restrictedPerRole, produce, dump};
    return interaction;
}

KALMO_API InteractionInstance* produceInteractionInstance(const char* name,
                                                          KalmoWord produceArgument) {
    if (!registry || !name) return nullptr;
    auto* interaction = reinterpret_cast<Interaction*>(hashTableStringGet(registry, name));
    if (!interaction || !interaction->produce) return nullptr;
    return interaction->produce(interaction, produceArgument);
}

KALMO_API int dumpInteractionInstance(InteractionInstance* instance) {
    if (!instance || !instance->interaction || !instance->interaction->dump) return kalmoInvalid;
    return instance->interaction->dump(instance);
}
